/*
 * Converts source texts through a cache and prints into caller-owned buffers.
 */
#include "world/GameText.h"

#include <cstdio>
#include <map>
#include <string>

#include "platform/textinput/TextConversion.h"

const char* gameText(const char* utf8) {
    // Keyed by the pointer, not the characters, so pass texts that never change, such as literals.
    static std::map<const char*, std::string> converted;
    if (!utf8) return "";
    auto it = converted.find(utf8);
    if (it == converted.end()) it = converted.emplace(utf8, platform::utf8ToGameText(utf8)).first;
    return it->second.c_str();
}

void formatTextBy(char* out, size_t size, const char* format, va_list args) {
    if (size == 0) return;
    out[0] = '\0';
    if (format) std::vsnprintf(out, size, format, args);
}
