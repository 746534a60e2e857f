// Help.txt: the battle's help page, 30 lines of at most 56 characters (the page draws them
// from x 192 of the 640-wide screen), in the game folder.
#include <cstdio>
#include <string>

#include "Registry.h"

namespace qorvdata {
namespace {
constexpr int kHelpLines = 30;
constexpr size_t kHelpLineLength = 56;

// The text is checked in full and then copied unchanged, so a page that breaks a limit stops the
// step before Help.txt is written.
bool writeHelpText(const GameContext& context) {
    const std::string path = context.contentDir + "/text/help.txt";
    std::string text;
    if (!readFile(path, text)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    int lines = 0;
    size_t start = 0;
    // A final newline opens no further line, while a last line without one still counts: "a\n" is
    // one line and "a\nb" is two.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++lines;
        // The length is in bytes and includes a carriage return before the newline, so a line
        // ended by CR LF has room for 55 characters.
        if (end - start > kHelpLineLength) {
            std::fprintf(stderr, "qorvdata: %s:%d: longer than %zu characters\n", path.c_str(), lines,
                         kHelpLineLength);
            return false;
        }
        start = end + 1;
    }
    if (lines > kHelpLines) {
        std::fprintf(stderr, "qorvdata: %s: %d lines, the help page holds %d\n", path.c_str(), lines, kHelpLines);
        return false;
    }
    return writeFile(context.outDir + "/Help.txt", text);
}

// These seeds break the limits writeHelpText enforces: a line of 70 characters against 56, and 40
// lines against 30.
bool helpTextSeeds(const std::string& dir) {
    return writeFile(dir + "/help.txt", std::string("HELP\nshort\n\n") + std::string(70, 'x') + "\nlast") &&
           writeFile(dir + "/crlf.txt", std::string("one\r\ntwo\r\n")) &&
           writeFile(dir + "/many.txt", std::string(40, '\n'));
}

QORVDATA_REGISTER(GameStep{20, "help text", writeHelpText});
QORVDATA_REGISTER(SeedMaker{"helptext", helpTextSeeds});
}  // namespace
}  // namespace qorvdata
