/*
 * Small helpers for game file names and for arrays of elements whose size is known only at run
 * time. They keep no state between calls; the path functions work on caller-supplied strings, and
 * only fileExist touches the disk.
 */
#include "engine/FileHelpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/GamePath.h"

namespace {
constexpr size_t kMaxPath = 256;
}

int fileExist(const char* format, ...) {
    char path[kMaxPath];
    va_list args;
    va_start(args, format);
    std::vsnprintf(path, sizeof path, format, args);
    va_end(args);
    FILE* f = platform::openGameFile(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

void removeFileExtension(const char* source, char* destination) {
    // One byte of the limit is kept for the terminator, so destination needs at most kMaxPath
    // bytes.
    size_t length = strnlen(source, kMaxPath - 1);
    size_t cut = length;
    for (size_t i = length; i > 0; --i) {
        if (source[i - 1] == '.') {
            cut = i - 1;
            break;
        }
    }
    // memmove allows destination to be source itself. "a.b.txt" has its last dot at index 3, so
    // three characters remain: "a.b".
    std::memmove(destination, source, cut);
    destination[cut] = '\0';
}

bool extensionIs(const char* path, const char* ext) {
    const char* slash = std::max(std::strrchr(path, '/'), std::strrchr(path, '\\'));
    // Searching from the last separator keeps a dot in a folder name from counting as the start of
    // an extension.
    const char* dot = std::strrchr(slash ? slash : path, '.');
    if (!dot) return false;
    for (int i = 0; i < 3; ++i) {
        char c = dot[1 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // An extension shorter than three letters fails here at its terminator, before anything
        // past the string is read.
        if (c != ext[i]) return false;
    }
    return true;
}

bool isPlainFileName(const char* name) {
    if (!name || name[0] == '\0') return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':' || (p[0] == '.' && p[1] == '.')) return false;
    return true;
}

char* toUpperPath(char* buffer) {
    if (!buffer) return nullptr;
    for (char* p = buffer; *p; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
        else if (*p == '/')
            *p = '\\';
    }
    return buffer;
}

// Division rounds down to the element containing the address: offset 25 with elementSize 10 gives
// 1 x 2 = index 2. Null gives -1, which getElementPtrBy turns back into null.
int getElementIndexBy(const void* element, const void* arrayBase, int elementSize) {
    if (!element || elementSize <= 0) return -1;
    auto offset = static_cast<const char*>(element) - static_cast<const char*>(arrayBase);
    return static_cast<int>(offset / elementSize);
}

void* getElementPtrBy(int index, void* arrayBase, int elementSize) {
    if (index < 0) return nullptr;
    // Widening index before the multiplication keeps large offsets from overflowing int.
    return static_cast<char*>(arrayBase) + static_cast<ptrdiff_t>(index) * elementSize;
}
