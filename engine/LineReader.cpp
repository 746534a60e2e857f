#include "engine/LineReader.h"

namespace {
// The separators are a handful of characters; a call into the C library per character of a
// mesh costs more than the loop.
bool isSeparator(char c, const char* separators) {
    for (const char* s = separators; *s; ++s)
        if (*s == c) return true;
    return false;
}
}  // namespace

bool readTextLineFrom(FILE* file, char (&line)[kTextLineSize]) {
    // One reader per file, so the stream's lock is not taken for every character.
    int length = 0;
    int c = getc_unlocked(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (length < kTextLineSize - 1) line[length++] = static_cast<char>(c);
        c = getc_unlocked(file);
    }
    line[length] = '\0';
    return true;
}

int splitWordsBy(char* text, const char* separators, char** words, int maxWords) {
    int count = 0;
    char* p = text;
    while (*p && count < maxWords) {
        while (*p && isSeparator(*p, separators)) ++p;
        if (!*p) break;
        words[count++] = p;
        while (*p && !isSeparator(*p, separators)) ++p;
        if (*p) *p++ = '\0';
    }
    return count;
}
