#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value types as the game stores them.
constexpr uint32_t kRegistryString = 1;  // bytes as written, terminator included when the writer counted it
constexpr uint32_t kRegistryDword = 4;   // four bytes, little-endian

struct RegistryValue {
    std::string name;  // the spelling of its first writer; looked up without regard to case
    uint32_t type = 0;
    std::string data;  // raw bytes
};

struct RegistryKeyData {
    std::string path;  // components joined with '\', no leading or trailing '\'
    std::vector<RegistryValue> values;
};

// The text form of the store: one section per key, one line per value.
//
//   ; comment
//   [SOFTWARE\QorvArena\SelectServer]
//   "TcpDNS"=sz:"127.0.0.1\x00"
//   "TcpPort"=dword:00002710
//   "Other"=type(3):"\x01\x02"
//
// Names and string data are quoted; '\\', '\"' and '\xHH' escape any byte. Key paths hold
// printable ASCII only. Blank lines and lines starting with ';' or '#' are skipped; CR LF is
// accepted. Keys compare without regard to ASCII case, as values do.
class RegistryFile {
public:
    // Replaces the contents; on a damaged text the contents are empty and error says where.
    bool parse(std::string_view text, std::string& error);
    std::string format() const;

    // nullptr when missing. A key also exists when only keys below it hold a section.
    RegistryKeyData* findKey(std::string_view path);
    bool keyExists(std::string_view path) const;
    RegistryKeyData& addKey(std::string_view path);  // the existing section or a new one
    const std::vector<RegistryKeyData>& keys() const { return keys_; }

    static RegistryValue* findValue(RegistryKeyData& key, std::string_view name);
    static void setValue(RegistryKeyData& key, std::string_view name, uint32_t type, std::string data);

    // Splits and checks a key path: components of printable ASCII without '[', ']' or '"';
    // empty components (doubled or outer '\') are dropped. False for an empty or bad path.
    static bool normalizeKeyPath(std::string_view path, std::string& out);

private:
    std::vector<RegistryKeyData> keys_;
};

}  // namespace platform
