/*
 * Turns the settings text into keys with typed values and back. parse cuts the text into lines,
 * keeps the section opened last as the current one and hands value lines to parseValueLine, whose
 * result goes in through setValue; format writes the same grammar from keys_. Key lookups
 * normalize the path first and then compare it with the stored ones in file order, without regard
 * to ASCII case. The pointers and references handed out lead into vectors, so adding a key or a
 * value can make earlier ones invalid.
 */
#include "platform/registry/RegistryFile.h"

#include <cstdio>

namespace platform {
namespace {

// Changes A to Z only, so the result does not depend on the locale and bytes above 0x7f must match
// exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Takes both cases, although format writes lower case; -1 marks anything else.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Escaping the bytes outside printable ASCII keeps a value on one line: a line feed in the data is
// written as \x0a and cannot end the line early.
void appendQuoted(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    out += '"';
    for (char ch : bytes) {
        // Unsigned before the shift: a negative char would give a negative index into digits.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    out += '"';
}

// Reads a quoted text at pos; pos ends after the closing quote.
bool readQuoted(std::string_view line, size_t& pos, std::string& out, std::string& error) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"') {
        error = "expected '\"'";
        return false;
    }
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape and is reported as an unterminated
        // quote.
        if (pos >= line.size()) break;
        char e = line[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x') {
            // Each digit is checked against the end of the line before it is read. \x41 gives 4 *
            // 16 + 1 = 65, the letter A.
            int hi = pos < line.size() ? hexDigit(line[pos]) : -1;
            int lo = pos + 1 < line.size() ? hexDigit(line[pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                error = "bad \\x escape";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
        } else {
            error = "unknown escape";
            return false;
        }
    }
    error = "unterminated quote";
    return false;
}

// Eight digits at most, so the value cannot overflow 32 bits. After a false result value may hold
// the digits read before the bad one.
bool readHex(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

// Ten digits fit easily in 64 bits, so the sum cannot wrap before the range check: 4294967295
// passes, 4294967296 does not. On failure value is left as it was.
bool readDecimal(std::string_view text, uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xffffffffu) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// '"name"=sz:"data"', '"name"=dword:HHHHHHHH' or '"name"=type(N):"data"'.
bool parseValueLine(std::string_view line, RegistryValue& value, std::string& error) {
    size_t pos = 0;
    if (!readQuoted(line, pos, value.name, error)) return false;
    if (pos >= line.size() || line[pos] != '=') {
        error = "expected '=' after the value name";
        return false;
    }
    std::string_view rest = line.substr(pos + 1);
    // The first colon after '=' ends the type; later ones belong to the data.
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        error = "expected a type before ':'";
        return false;
    }
    std::string_view type = rest.substr(0, colon);
    std::string_view body = rest.substr(colon + 1);
    if (type == "dword") {
        uint32_t v = 0;
        if (body.size() != 8 || !readHex(body, v)) {
            error = "a dword needs eight hex digits";
            return false;
        }
        value.type = kRegistryDword;
        // Lowest byte first whatever the machine's own order: dword:00002710 is kept as the bytes
        // 10 27 00 00.
        value.data.assign({static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)});
        return true;
    }
    if (type == "sz") {
        value.type = kRegistryString;
    } else if (type.size() > 6 && type.substr(0, 5) == "type(" && type.back() == ')') {
        // Takes what stands between "type(" and the bracket: type(3) has 7 characters, so 7 - 6 =
        // 1 is read from position 5.
        if (!readDecimal(type.substr(5, type.size() - 6), value.type)) {
            error = "bad type number";
            return false;
        }
    } else {
        error = "unknown value type";
        return false;
    }
    size_t p = 0;
    if (!readQuoted(body, p, value.data, error)) return false;
    if (p != body.size()) {
        error = "text after the closing quote";
        return false;
    }
    return true;
}

}  // namespace

bool RegistryFile::normalizeKeyPath(std::string_view path, std::string& out) {
    out.clear();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty()) {
            for (char c : part) {
                unsigned char u = static_cast<unsigned char>(c);
                if (u < 0x20 || u >= 0x7f || c == '[' || c == ']') return false;
            }
            if (!out.empty()) out += '\\';
            out.append(part);
        }
        // After the last part this is size + 1, which ends the loop.
        start = end + 1;
    }
    return !out.empty();
}

bool RegistryFile::parse(std::string_view text, std::string& error) {
    keys_.clear();
    error.clear();
    // Points into keys_, which grows only in addKey; the result of that call replaces this pointer
    // at once, so it does not go stale.
    RegistryKeyData* current = nullptr;
    size_t lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the number in the error matches the line in
        // an editor.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        std::string why;
        if (line[0] == '[') {
            std::string path;
            // A lone '[' fails the first test, before size - 2 could wrap below zero.
            if (line.back() != ']' || !normalizeKeyPath(line.substr(1, line.size() - 2), path)) {
                why = "bad key line";
            } else {
                // A section that appears twice is continued, not replaced, since addKey returns
                // the existing one.
                current = &addKey(path);
            }
        } else if (!current) {
            why = "value before the first key";
        } else {
            RegistryValue value;
            // When a name is repeated in a section the last line wins, but the value keeps the
            // first one's place and spelling.
            if (parseValueLine(line, value, why)) setValue(*current, value.name, value.type, std::move(value.data));
        }
        if (!why.empty()) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            keys_.clear();
            return false;
        }
    }
    return true;
}

std::string RegistryFile::format() const {
    static const char digits[] = "0123456789abcdef";
    std::string out = "; Qorv settings store (HKEY_CURRENT_USER). Written by the game and its tools.\n";
    for (const RegistryKeyData& key : keys_) {
        out += "\n[" + key.path + "]\n";
        for (const RegistryValue& v : key.values) {
            appendQuoted(out, v.name);
            out += '=';
            // A dword whose data is not four bytes long falls through to the type(4) form, which
            // keeps its bytes as they are.
            if (v.type == kRegistryDword && v.data.size() == 4) {
                uint32_t d = 0;
                for (int i = 3; i >= 0; --i) d = d * 256 + static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
                out += "dword:";
                // Eight digits with leading zeros, highest first, as parseValueLine demands.
                for (int shift = 28; shift >= 0; shift -= 4) out += digits[(d >> shift) & 15];
            } else {
                out += v.type == kRegistryString ? std::string("sz:") : "type(" + std::to_string(v.type) + "):";
                appendQuoted(out, v.data);
            }
            out += '\n';
        }
    }
    return out;
}

// Finds only a key with a section of its own; for a mere parent of other keys this is null while
// keyExists says true.
RegistryKeyData* RegistryFile::findKey(std::string_view path) {
    std::string norm;
    if (!normalizeKeyPath(path, norm)) return nullptr;
    for (RegistryKeyData& key : keys_)
        if (equalNoCase(key.path, norm)) return &key;
    return nullptr;
}

bool RegistryFile::keyExists(std::string_view path) const {
    std::string norm;
    if (!normalizeKeyPath(path, norm)) return false;
    for (const RegistryKeyData& key : keys_) {
        if (key.path.size() < norm.size()) continue;
        if (!equalNoCase(std::string_view(key.path).substr(0, norm.size()), norm)) continue;
        // A longer path counts only if the match ends at a backslash: SOFTWARE\Qorv is not found
        // through SOFTWARE\QorvArena, but SOFTWARE is.
        if (key.path.size() == norm.size() || key.path[norm.size()] == '\\') return true;
    }
    return false;
}

// The path must be one normalizeKeyPath accepts, since its result is not looked at here. An
// existing section keeps its first spelling.
RegistryKeyData& RegistryFile::addKey(std::string_view path) {
    std::string norm;
    normalizeKeyPath(path, norm);
    for (RegistryKeyData& key : keys_)
        if (equalNoCase(key.path, norm)) return key;
    keys_.push_back(RegistryKeyData{norm, {}});
    return keys_.back();
}

RegistryValue* RegistryFile::findValue(RegistryKeyData& key, std::string_view name) {
    for (RegistryValue& v : key.values)
        if (equalNoCase(v.name, name)) return &v;
    return nullptr;
}

// Type and bytes are replaced together, so a value may change its type; the stored name stays as
// first written.
void RegistryFile::setValue(RegistryKeyData& key, std::string_view name, uint32_t type, std::string data) {
    if (RegistryValue* v = findValue(key, name)) {
        v->type = type;
        v->data = std::move(data);
        return;
    }
    key.values.push_back(RegistryValue{std::string(name), type, std::move(data)});
}

}  // namespace platform
