#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian reads from a start-up table's bytes that never pass its end.
class StartupTableFile {
public:
    explicit StartupTableFile(std::string_view bytes) : bytes_(bytes) {}
    size_t size() const { return bytes_.size(); }
    bool has(size_t offset, size_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
    // The header text, zero byte included, at the start of the file.
    bool startsWithText(const char* text) const;
    bool readInt32(size_t offset, int32_t& value) const;
    const uint8_t* at(size_t offset) const { return reinterpret_cast<const uint8_t*>(bytes_.data()) + offset; }

private:
    std::string_view bytes_;
};

// A start-up table that cannot be used: the file is named on standard error (read: it could be
// read but not used), then its box is shown.
void reportStartupTableError(const char* boxText, const std::string& gamePath, bool read);
