#pragma once
#include <string>

namespace platform {

// Typed UTF-8 to the game's bytes: ASCII as it is, KS X 1001 characters as their two EUC-KR bytes.
// Characters outside KS X 1001, control characters and malformed UTF-8 are dropped.
std::string utf8ToGameText(const std::string& utf8);

// Converts text between two iconv encodings; false when the conversion is not available or a
// character has no counterpart (out then holds what was converted before it).
bool convertEncoding(const char* from, const char* to, const std::string& in, std::string& out);

}  // namespace platform
