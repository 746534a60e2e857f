#pragma once
#include <string_view>

// The interface texts of the current language, by line number: line n is the n-th line of
// msgkor.dat / msgeng.dat that is neither a comment ("//") nor empty. Texts are the game's
// bytes (EUC-KR or ASCII), zero-terminated, without their line end.
inline constexpr int kTextTableLines = 1000;
inline constexpr int kTextTableLineSize = 128;
// The lines the game's texts refer to (the interface's and the character profiles' run to
// line 838): a table with fewer is malformed.
inline constexpr int kTextTableLinesUsed = 839;
using TextTableLine = char[kTextTableLineSize];
extern TextTableLine textTable[kTextTableLines];

// Reads dataFolder + "msgkor.dat" (language 1) or + "msgeng.dat" (otherwise) into textTable.
// A missing file, or one of fewer lines than the game's texts use, shows "Text Message Data
// File Not Found" captioned "ERROR" and returns false: the caller then ends the program with
// exit code -1.
[[nodiscard]] bool loadTextMessages(const char* dataFolder, int language);

// The table from a file's bytes: CR LF line ends are accepted, lines past the table's
// capacity are dropped and a line longer than 127 bytes keeps its first 127. Returns the
// number of lines stored; the lines after them are emptied.
int parseTextMessages(std::string_view text, TextTableLine* table, int capacity);
