/*
 * Converts text between encodings through iconv, with one descriptor opened and closed per call.
 * The general path hands the whole input to the descriptor and stops at the first failure. The
 * typed-text path walks the UTF-8 one character at a time and converts each by itself, so a
 * character that fails does not end the rest.
 */
#include "platform/textinput/TextConversion.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// Length of the UTF-8 sequence that starts with c, 0 for a byte that cannot start one.
size_t sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

class Converter {
public:
    Converter(const char* from, const char* to) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }

    // Whole input or nothing; the state is reset afterwards either way.
    bool run(const char* data, size_t size, std::string& out) {
        char buffer[64];
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        bool good = true;
        // E2BIG just means the 64-byte buffer filled up, so the loop goes on from where iconv left
        // in and inLeft.
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<size_t>(o - buffer));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                good = false;  // EILSEQ or a truncated sequence: stop here
                break;
            }
        }
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        // With a null input iconv writes the bytes that bring a stateful encoding back to its
        // initial state.
        iconv(cd, nullptr, nullptr, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return good;
    }

private:
    iconv_t cd;
};

}  // namespace

std::string utf8ToGameText(const std::string& utf8) {
    std::string out;
    Converter toKs("UTF-8", "EUC-KR");
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = sequenceLength(c);
        // Just the lead byte is skipped, here and for a bad continuation byte below: E2 41 42
        // loses E2 and keeps "AB".
        if (n == 0 || i + n > utf8.size()) {
            ++i;
            continue;
        }
        if (n == 1) {
            if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
            ++i;
            continue;
        }
        bool wellFormed = true;
        for (size_t k = 1; k < n; ++k)
            wellFormed = wellFormed && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!wellFormed) {
            ++i;
            continue;
        }
        std::string ks;
        // U+AC00 arrives as EA B0 80 and becomes B0 A1, which passes. Without a descriptor ASCII
        // still gets through.
        if (toKs.ok() && toKs.run(utf8.data() + i, n, ks) && ks.size() == 2 &&
            static_cast<unsigned char>(ks[0]) >= 0xA1 && static_cast<unsigned char>(ks[1]) >= 0xA1)
            out += ks;
        i += n;
    }
    return out;
}

bool convertEncoding(const char* from, const char* to, const std::string& in, std::string& out) {
    // Cleared before in is read, so in and out must be separate strings.
    out.clear();
    Converter converter(from, to);
    if (!converter.ok()) return false;
    return converter.run(in.data(), in.size(), out);
}

}  // namespace platform
