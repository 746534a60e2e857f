#pragma once
#include <string>
#include <vector>

namespace qorvdata {

// One line of a word-separated content source: words split at blanks, a double-quoted word
// kept whole, a '#' outside quotes ending the line.
struct WordLine {
    int line = 0;
    std::vector<std::string> words;
};

// Every line of the text that has a word; false (with the reason) for an unclosed quote.
bool splitWordLines(const std::string& text, std::vector<WordLine>& lines, std::string& error);
// The same for a file; error starts with the path.
bool readWordLines(const std::string& path, std::vector<WordLine>& lines, std::string& error);

// Where a source's messages point: "path:line: ".
std::string placeOf(const std::string& path, const WordLine& line);

// Words as numbers; false (with the reason) for a missing word, one that is not a number
// entirely, one outside int32_t, or a float that is not finite.
bool wordInt(const WordLine& line, size_t index, int& value, std::string& error);
bool wordFloat(const WordLine& line, size_t index, float& value, std::string& error);
// True when the line has exactly count words.
bool hasWords(const WordLine& line, size_t count, std::string& error);

}  // namespace qorvdata
