/*
 * Turns a patch list, from memory or a file, into records of three lines: size, name, command.
 * Bytes pass through rawByte, get and peek, which hold at most a byte each back, to readLine and
 * next. The parse functions judge the texts afterwards, so next itself refuses no content.
 */
#include "patcher/PatchListReader.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Blanks inside the text go too: "my file.txt" becomes "myfile.txt". This runs after the line
// limits, so blanks count towards them.
std::string withoutBlanks(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace {
constexpr size_t kReadBlock = 65536;
// Neither a byte value nor EOF, so a held-back end of file differs from an empty slot.
constexpr int kNoByte = -2;
}  // namespace

PatchListReader::PatchListReader(std::string_view text) : buffer_(text.begin(), text.end()), end_(text.size()) {}

PatchListReader::PatchListReader(std::FILE* file) : file_(file), buffer_(kReadBlock) {}

int PatchListReader::rawByte() {
    if (rawPending_ != kNoByte) return std::exchange(rawPending_, kNoByte);
    if (pos_ == end_) {
        if (!file_) return EOF;
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        pos_ = 0;
        if (end_ == 0) return EOF;
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int PatchListReader::get() {
    if (peeked_ != kNoByte) return std::exchange(peeked_, kNoByte);
    const int c = rawByte();
    if (c == '\r') {
        // The list was read as a text stream: CR LF is one line end, a lone CR a character.
        const int next = rawByte();
        if (next == '\n') return '\n';
        // Goes through get again, so CR CR LF yields a CR and then one line end.
        rawPending_ = next;
    }
    return c;
}

int PatchListReader::peek() {
    if (peeked_ == kNoByte) peeked_ = get();
    return peeked_;
}

// A line of exactly limit characters is still Complete. A longer one is Cut and its rest is read
// as the next line: with limit 4, "ABCDE" gives "ABCD", then "E".
PatchListReader::Line PatchListReader::readLine(size_t limit, std::string& out) {
    out.clear();
    if (peek() == EOF) return Line::Nothing;
    while (out.size() < limit && peek() != EOF && peek() != '\n') out += static_cast<char>(get());
    if (peek() == '\n') {
        get();
        return Line::Complete;
    }
    return peek() != EOF ? Line::Cut : Line::Unfinished;
}

bool PatchListReader::next(PatchRecord& record) {
    if (atEnd_) return false;
    std::string size, name, command;
    Line line = readLine(kPatchSizeLineMax, size);
    if (line == Line::Nothing || line == Line::Unfinished) {
        atEnd_ = true;
        return false;
    }
    line = readLine(kPatchNameLineMax, name);
    if (line == Line::Nothing || line == Line::Unfinished) {
        atEnd_ = true;
        return false;
    }
    line = readLine(kPatchCommandLineMax, command);
    if (line == Line::Nothing) {
        atEnd_ = true;
        return false;
    }
    // The last command may lack its line end: the record still counts, and the next call returns
    // false.
    if (line == Line::Unfinished) atEnd_ = true;
    record.sizeLine = withoutBlanks(size);
    record.command = withoutBlanks(command);
    record.name = withoutBlanks(name);
    return true;
}

PatchCommand parsePatchCommand(std::string_view command) {
    if (command == "CREATE") return PatchCommand::Create;
    if (command == "APPEND") return PatchCommand::Append;
    return PatchCommand::Invalid;
}

bool parsePatchSize(std::string_view line, uint32_t& size) {
    size_t i = 0;
    if (line.size() >= 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) i = 2;
    uint64_t value = 0;
    for (; i < line.size(); ++i) {
        int d = hexDigit(line[i]);
        if (d < 0) break;
        value = value * 16 + static_cast<uint64_t>(d);
        // Tested at each digit, so value stays below 2^36 and cannot wrap.
        if (value > 0xFFFFFFFFull) return false;
    }
    size = static_cast<uint32_t>(value);
    return true;
}

bool patchTargetPath(std::string_view name, std::string& relative) {
    if (name.empty()) return false;
    std::string path(name);
    for (char& c : path) {
        if (c == '\0') return false;
        if (c == '\\') c = '/';
    }
    if (path.front() == '/' || path.back() == '/') return false;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (parts.empty() && part.back() == ':') return false;  // a drive, as in C:
        parts.push_back(part);
    }
    if (parts.empty()) return false;
    relative.clear();
    for (const auto& part : parts) {
        if (!relative.empty()) relative += '/';
        relative += part;
    }
    return true;
}

// The inverse of next and parsePatchSize for names without blanks and within the line limits; 255
// is written as FF.
std::string formatPatchRecord(uint32_t size, std::string_view name, std::string_view command) {
    char sizeText[16];
    std::snprintf(sizeText, sizeof sizeText, "%X", static_cast<unsigned>(size));
    std::string out = sizeText;
    out += "\r\n";
    out += name;
    out += "\r\n";
    out += command;
    out += "\r\n";
    return out;
}
