/*
 * Turns numbered text sources into tables in which a text is found by its line alone.
 * buildTextTable checks the whole source into a map ordered by number and only then fills out, so
 * a refused source leaves out as it was. writeTextTables does this for both languages and stops at
 * the first failure, and textTableSeeds writes two small sample tables without using the builder.
 */
#include "TextTableWriter.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "Registry.h"
#include "TableSource.h"
#include "shell/TextTable.h"

namespace qorvdata {

bool buildTextTable(const std::string& source, bool korean, std::string& out, std::string& error) {
    std::map<int, std::string> texts;
    int lineNo = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string where = "line " + std::to_string(lineNo) + ": ";
        size_t blank = line.find(' ');
        std::string number = line.substr(0, blank);
        char* numberEnd = nullptr;
        // "12 Hello" gives 12 and "Hello". "12a Hello" leaves numberEnd at the 'a', and a line
        // that starts with a blank gives an empty number, so both are refused.
        long n = std::strtol(number.c_str(), &numberEnd, 10);
        if (blank == std::string::npos || number.empty() || *numberEnd || n < 0 || n >= kTextTableLines) {
            error = where + "expected a text number 0-" + std::to_string(kTextTableLines - 1) + " and a text";
            return false;
        }
        std::string text;
        if (!toGameText(line.substr(blank + 1), korean, text, error)) {
            error = where + error;
            return false;
        }
        // Measured after the conversion, so the limit counts bytes of the game's encoding: a
        // Hangul syllable takes two in EUC-KR.
        if (text.empty() || text.compare(0, 2, "//") == 0 || text.size() > kTextTableLineSize - 1 ||
            text.find('\r') != std::string::npos) {
            error = where + "a text must be 1-127 bytes and not start with //";
            return false;
        }
        // emplace keeps the first text of a number and reports the second, so a duplicate is an
        // error and not a silent overwrite.
        if (!texts.emplace(static_cast<int>(n), text).second) {
            error = where + "text " + number + " is given twice";
            return false;
        }
    }
    out = korean ? "// Qorv interface texts (Korean)\n" : "// Qorv interface texts (English)\n";
    // Texts 0 and 2 alone give three lines, the middle one "-". With no texts last is -1, and only
    // the heading is written.
    int last = texts.empty() ? -1 : texts.rbegin()->first;
    for (int n = 0; n <= last; ++n) {
        auto it = texts.find(n);
        out += it == texts.end() ? std::string("-") : it->second;
        out += '\n';
    }
    return true;
}

namespace {

bool writeTextTables(const GameContext& context) {
    struct Language {
        const char* source;
        const char* target;
        bool korean;
    };
    const Language languages[] = {{"text/english.txt", "initdata/msgeng.dat", false},
                                  {"text/korean.txt", "initdata/msgkor.dat", true}};
    for (const Language& l : languages) {
        std::string source, table, error;
        std::string path = context.contentDir + "/" + l.source;
        if (!readFile(path, source)) {
            std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
            return false;
        }
        if (!buildTextTable(source, l.korean, table, error)) {
            std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        // A failure in the second language leaves the first one's table already written.
        if (!writeFile(context.outDir + "/" + l.target, table)) return false;
    }
    return true;
}

// The samples mix a comment, both line endings, an empty line, a 140-byte line, a last line
// without a newline and text in two-byte characters.
bool textTableSeeds(const std::string& dir) {
    return writeFile(dir + "/table.dat", std::string("// comment\nfirst\r\n\nx\n") + std::string(140, 'L') + "\nend") &&
           writeFile(dir + "/korean.dat", std::string("\xc7\xd1\xb1\xdb\n// c\n\xb0\xa1\n"));
}

QORVDATA_REGISTER(GameStep{20, "text tables", writeTextTables});
QORVDATA_REGISTER(SeedMaker{"textmessages", textTableSeeds});

}  // namespace
}  // namespace qorvdata
