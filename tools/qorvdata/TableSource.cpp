/*
 * Reads the two kinds of text source, tables with fields split by bars and lines led by a keyword,
 * and turns values into the game's bytes. Table users call readTableSource first and then
 * sourceInt on its rows. These two and toGameText return their reason in error without a file
 * name, which the caller must add; forEachSourceLine prints its own messages.
 */
#include "TableSource.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Registry.h"
#include "engine/ByteOrder.h"
#include "platform/textinput/TextConversion.h"

namespace qorvdata {
namespace {
// Carriage returns are stripped too, so files with Windows line ends read the same.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}
}  // namespace

bool readTableSource(const std::string& text, size_t fieldCount, std::vector<SourceRow>& rows, std::string& error) {
    rows.clear();
    int lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines and comments are counted before they are skipped, so the numbers in messages
        // match an editor's.
        ++lineNo;
        std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        SourceRow row{lineNo, {}};
        size_t from = 0;
        // Empty fields are kept: "a||b" gives three fields and "a|" gives two, so a stray bar at
        // the end fails the count below.
        while (true) {
            size_t bar = t.find('|', from);
            row.fields.push_back(trimmed(t.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        if (row.fields.size() != fieldCount) {
            error = "line " + std::to_string(lineNo) + ": " + std::to_string(fieldCount) + " fields expected";
            return false;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

bool forEachSourceLine(const std::string& path,
                       const std::function<bool(const std::string& word, std::istream& rest)>& row) {
    std::string text;
    if (!readFile(path, text)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        // The stream stands just after the keyword, so the callback reads only the arguments; its
        // false stops the whole file.
        if (!row(word, in)) {
            std::fprintf(stderr, "qorvdata: %s:%d: bad line\n", path.c_str(), number);
            return false;
        }
    }
    return true;
}

bool sourceInt(const SourceRow& row, size_t field, int& value, std::string& error) {
    const std::string& s = row.fields.at(field);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The whole field must be a number: "12x" stops at the x, and an empty field needs its own
    // test because its end is already the terminator. The int limits matter where long is wider.
    // On failure value is left unchanged.
    if (s.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) {
        error = "line " + std::to_string(row.line) + ": '" + s + "' is not a number";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool toGameText(const std::string& utf8, bool korean, std::string& out, std::string& error) {
    out.clear();
    if (!korean) {
        // The bytes are taken as unsigned because a signed char would never reach 0x80.
        for (unsigned char c : utf8) {
            if (c >= 0x80) {
                error = "'" + utf8 + "' is not ASCII";
                return false;
            }
        }
        out = utf8;
        return true;
    }
    if (!platform::convertEncoding("UTF-8", "EUC-KR", utf8, out)) {
        error = "'" + utf8 + "' has a character outside KS X 1001";
        return false;
    }
    return true;
}

// Adds exactly four bytes in the order of storeI32, the one encodeStageFile also uses for its
// words.
void appendInt32(std::string& out, int32_t v) {
    unsigned char bytes[4];
    storeI32(bytes, v);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

}  // namespace qorvdata
