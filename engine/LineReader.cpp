#include "engine/LineReader.h"

#include <cstring>

bool readTextLineFrom(FILE* file, char (&line)[kTextLineSize]) {
    int length = 0;
    int c = std::fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (length < kTextLineSize - 1) line[length++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    line[length] = '\0';
    return true;
}

int splitWordsBy(char* text, const char* separators, char** words, int maxWords) {
    int count = 0;
    char* p = text;
    while (*p && count < maxWords) {
        while (*p && std::strchr(separators, *p)) ++p;
        if (!*p) break;
        words[count++] = p;
        while (*p && !std::strchr(separators, *p)) ++p;
        if (*p) *p++ = '\0';
    }
    return count;
}
