#include "shell/StartupTableFile.h"

#include <cstring>

#include "engine/ByteOrder.h"

bool StartupTableFile::startsWithText(const char* text) const {
    size_t n = std::strlen(text) + 1;
    return has(0, n) && std::memcmp(bytes_.data(), text, n) == 0;
}

bool StartupTableFile::readInt32(size_t offset, int32_t& value) const {
    if (!has(offset, 4)) return false;
    value = loadI32(at(offset));
    return true;
}
