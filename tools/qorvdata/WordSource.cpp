/*
 * Splits content sources into lines of words and reads single words as checked numbers.
 * readWordLines loads a file and passes it to splitWordLines, putting the path before any error.
 * The errors of wordInt, wordFloat and hasWords name no place, which placeOf can supply from the
 * path and the line. Those three leave their results untouched on failure and need a line with at
 * least one word, which splitWordLines ensures by leaving out the others.
 */
#include "WordSource.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Registry.h"

namespace qorvdata {

bool splitWordLines(const std::string& text, std::vector<WordLine>& lines, std::string& error) {
    lines.clear();
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lines without words are counted too, so the numbers match the file.
        ++number;
        WordLine out;
        out.line = number;
        size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                // This holds inside an unquoted word as well: abc#x gives abc.
                break;
            } else if (c == '"') {
                // There are no escapes, so the next quote closes the word. An empty pair of quotes
                // is still a word, and "a b"c gives two words, a b and c. A quote in the middle of
                // an unquoted word is an ordinary character.
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos) {
                    error = "line " + std::to_string(number) + ": unclosed quote";
                    return false;
                }
                out.words.push_back(line.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                size_t j = i;
                while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
                out.words.push_back(line.substr(i, j - i));
                i = j;
            }
        }
        if (!out.words.empty()) lines.push_back(std::move(out));
    }
    return true;
}

bool readWordLines(const std::string& path, std::vector<WordLine>& lines, std::string& error) {
    std::string text;
    if (!readFile(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    if (!splitWordLines(text, lines, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string placeOf(const std::string& path, const WordLine& line) {
    return path + ":" + std::to_string(line.line) + ": ";
}

bool wordInt(const WordLine& line, size_t index, int& value, std::string& error) {
    if (index >= line.words.size()) {
        error = "a number is missing after '" + line.words.back() + "'";
        return false;
    }
    const std::string& s = line.words[index];
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older error would refuse a good
    // number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // 3000000000 fits a long long and is stopped only by the comparison with INT_MAX.
    if (s.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) {
        error = "'" + s + "' is no whole number";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool wordFloat(const WordLine& line, size_t index, float& value, std::string& error) {
    if (index >= line.words.size()) {
        error = "a number is missing after '" + line.words.back() + "'";
        return false;
    }
    const std::string& s = line.words[index];
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // strtof takes "inf" and "nan" as whole words and turns 1e50 into infinity, so the end test
    // alone would let them through.
    if (s.empty() || *end != '\0' || !std::isfinite(v)) {
        error = "'" + s + "' is no finite number";
        return false;
    }
    value = v;
    return true;
}

bool hasWords(const WordLine& line, size_t count, std::string& error) {
    if (line.words.size() == count) return true;
    // count includes the leading word: a count of 3 is reported as 2 values.
    error = "'" + line.words[0] + "' takes " + std::to_string(count - 1) + " values";
    return false;
}

}  // namespace qorvdata
