#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace qorvdata {

// One row of a human-readable table source: its fields, split at '|' and trimmed.
struct SourceRow {
    int line;  // in the source file, for messages
    std::vector<std::string> fields;
};

// Rows of a source text; lines that are empty or start with '#' are skipped. False (with the
// reason) when a row has not the given number of fields.
bool readTableSource(const std::string& text, size_t fieldCount, std::vector<SourceRow>& rows, std::string& error);

// Each line of a word-separated source file that is neither empty nor a '#' comment, given
// to row as its first word and the stream of the rest. False, after printing why and where,
// when the file cannot be read or row refuses a line.
bool forEachSourceLine(const std::string& path, const std::function<bool(const std::string& word, std::istream& rest)>& row);

// A decimal int field; false (with the reason) when it is not one.
bool sourceInt(const SourceRow& row, size_t field, int& value, std::string& error);

// UTF-8 source text to the game's bytes: EUC-KR for Korean, ASCII only for English. False
// (with the reason) for a character that has no place there.
bool toGameText(const std::string& utf8, bool korean, std::string& out, std::string& error);

// A little-endian 32-bit field at the end of out.
void appendInt32(std::string& out, int32_t v);

}  // namespace qorvdata
