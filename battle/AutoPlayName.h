#pragma once

// A recording's name becomes part of a file path: 1-16 bytes, none of them a folder separator
// or a control character, and no leading '.'.
inline constexpr int kRecordNameMaxLength = 16;
bool isAcceptableRecordName(const char* name);
