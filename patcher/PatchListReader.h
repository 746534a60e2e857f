#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// One record of the patch list PatchInfo.txt: three lines (size in hexadecimal, target
// file, command), each with its blanks and line feeds removed.
struct PatchRecord {
    std::string sizeLine;
    std::string name;
    std::string command;
};

// Longest line of each field without its line end; a longer line is cut there and its rest
// is read as the next line.
inline constexpr size_t kPatchSizeLineMax = 14;
inline constexpr size_t kPatchNameLineMax = 126;
inline constexpr size_t kPatchCommandLineMax = 14;
// The most a record takes in a list: its three longest lines, each ended by CR LF.
inline constexpr size_t kPatchRecordMaxBytes = kPatchSizeLineMax + kPatchNameLineMax + kPatchCommandLineMax + 3 * 2;

// Reads the list record by record, as a text stream: a line ends with LF, optionally after CR.
// The list is read from an open file a block at a time, never held whole.
class PatchListReader {
public:
    explicit PatchListReader(std::string_view text);
    // Reads from the file's current position on; the file stays the caller's.
    explicit PatchListReader(std::FILE* file);

    // The next record; false when the list ends before the record is whole (within its
    // size or name line, or before its command line), which applies no part of it.
    bool next(PatchRecord& record);
    // The last record's command line was ended by the end of the list.
    bool atEnd() const { return atEnd_; }

private:
    enum class Line { Complete, Cut, Unfinished, Nothing };
    Line readLine(size_t limit, std::string& out);
    int get();   // the next byte with CR LF read as LF, or EOF
    int peek();
    int rawByte();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    int rawPending_ = -2;  // the byte after a lone CR, EOF, or none (-2)
    int peeked_ = -2;      // the next byte as get gives it, EOF, or none (-2)
    bool atEnd_ = false;
};

enum class PatchCommand { Create, Append, Invalid };
PatchCommand parsePatchCommand(std::string_view command);

// The size line as an unsigned 32-bit hexadecimal number with an optional 0x prefix;
// reading stops at the first character that is not a digit, and a line without digits
// gives 0. False only for a value beyond 32 bits.
bool parsePatchSize(std::string_view line, uint32_t& size);

// A target name made safe: '\' read as '/', "." parts dropped; false for an empty name,
// an absolute path or drive name, a ".." part, a name ending in a separator or holding NUL.
bool patchTargetPath(std::string_view name, std::string& relative);

// One record as the list holds it, for the tools that write lists.
std::string formatPatchRecord(uint32_t size, std::string_view name, std::string_view command);
