#pragma once
#include <cstddef>

// 1 when the printf-formatted path (at most 255 characters) opens for binary reading.
int fileExist(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies source without the part from its last '.' on; paths are at most 255 characters.
void removeFileExtension(const char* source, char* destination);

// Whether the extension after the path's last '.' begins with the three lower-case letters
// ext, in either case.
bool extensionIs(const char* path, const char* ext);

// Whether a name taken from data or from a peer names a file inside its folder: not empty, and
// no '/', '\\', ':' or "..".
bool isPlainFileName(const char* name);

// In place: 'a'..'z' to upper case and '/' to '\'; other bytes stay. Null gives null.
char* toUpperPath(char* buffer);

int getElementIndexBy(const void* element, const void* arrayBase, int elementSize);
void* getElementPtrBy(int index, void* arrayBase, int elementSize);
