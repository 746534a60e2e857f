#include "shell/SaveNotice.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/GamePath.h"
#include "platform/base/WriteFailure.h"
#include "shell/ScreenState.h"
#include "shell/TextTable.h"

namespace {
const char* lineText(int line) { return line >= 0 && line < kTextTableLines ? textTable[line] : ""; }

// Appends text at used, as much of it as fits before the last byte; false when it was cut.
bool appendWhole(char* out, size_t size, size_t& used, const char* text) {
    while (*text) {
        const bool pair = static_cast<unsigned char>(*text) >= 0xA1 && text[1] != '\0';
        const size_t n = pair ? 2 : 1;
        if (used + n + 1 > size) break;
        std::memcpy(out + used, text, n);
        used += n;
        text += n;
    }
    out[used] = '\0';
    return *text == '\0';
}
}  // namespace

int writeFailureLine(int error) {
    switch (platform::writeFailureOf(error)) {
    case platform::WriteFailure::noSpace: return kNoSpaceLine;
    case platform::WriteFailure::notAllowed: return kNotAllowedLine;
    default: return kWriteFailedLine;
    }
}

void formatSaveFailure(char* out, size_t size, int whatLine, int error) {
    if (size == 0) return;
    size_t used = 0;
    // A text cut short ends there: nothing of the next part follows it.
    if (appendWhole(out, size, used, lineText(whatLine)) && appendWhole(out, size, used, " "))
        appendWhole(out, size, used, lineText(writeFailureLine(error)));
}

void reportWriteFailure(std::string_view gamePath, int error) {
    std::string path = platform::resolveGamePath(gamePath);
    // "initdata/" + "\\qorv.cfg" is one separator, not two.
    for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at)) path.erase(at, 1);
    std::fprintf(stderr, "qorvgame: %s: %s; not saved\n", path.c_str(), std::strerror(error));
}

void showSaveFailure(int whatLine, int error, std::string_view gamePath) {
    reportWriteFailure(gamePath, error);
    formatSaveFailure(noticeText, sizeof noticeText, whatLine, error);
    noticeOpen = 1;
}
