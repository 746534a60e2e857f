/*
 * Gives table loaders bounds-checked reads and one shared way to report a bad file.
 */
#include "shell/StartupTableFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/ByteOrder.h"
#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"

bool StartupTableFile::startsWithText(const char* text) const {
    // The zero byte is compared too, so a longer header that merely begins with this text is
    // refused.
    size_t n = std::strlen(text) + 1;
    return has(0, n) && std::memcmp(bytes_.data(), text, n) == 0;
}

bool StartupTableFile::readInt32(size_t offset, int32_t& value) const {
    // at() checks nothing itself, so this test must come first; on failure value stays untouched.
    if (!has(offset, 4)) return false;
    value = loadI32(at(offset));
    return true;
}

void reportStartupTableError(const char* boxText, const std::string& gamePath, bool read) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(platform::resolveGamePath(gamePath), ec);
    // Falls back to the path as given when no absolute one can be formed.
    std::fprintf(stderr, "qorvgame: %s: %s\n", (ec ? gamePath : path.string()).c_str(),
                 read ? "damaged or of another version" : "missing or unreadable");
    std::fflush(stderr);
    platform::showMessageBox("ERROR", boxText);
}
