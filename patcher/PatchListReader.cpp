#include "patcher/PatchListReader.h"

#include <cstdio>
#include <vector>

namespace {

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

PatchListReader::PatchListReader(std::string_view text) {
    // The list was read as a text stream: CR LF is one line end.
    text_.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text_ += text[i];
    }
}

PatchListReader::Line PatchListReader::readLine(size_t limit, std::string& out) {
    out.clear();
    if (pos_ >= text_.size()) return Line::Nothing;
    while (out.size() < limit && pos_ < text_.size() && text_[pos_] != '\n') out += text_[pos_++];
    if (pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
        return Line::Complete;
    }
    return pos_ < text_.size() ? Line::Cut : Line::Unfinished;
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
    size_t digits = 0;
    for (; i < line.size(); ++i) {
        int d = hexDigit(line[i]);
        if (d < 0) break;
        value = value * 16 + static_cast<uint64_t>(d);
        if (value > 0xFFFFFFFFull) return false;
        ++digits;
    }
    if (digits == 0) return false;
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
