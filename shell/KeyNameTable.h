#pragma once
#include <string_view>

// KeyCode: 0 no key; 1-249 keyboard scan codes (DirectInput numbering); 250 left, 251 right,
// 252 middle mouse button; 253 wheel up; 254 wheel down.
constexpr int kKeyNameCount = 512;

// The names of key codes as the configuration file and the options screen show them.
// Entries 0-255 name scan codes, 256-511 Windows virtual keys (256 + virtual key); every
// unnamed entry is a single blank.
extern const char* const KeyNameTable[kKeyNameCount];

// The name of a code; a single blank for codes outside the table.
const char* keyNameOf(int keyCode);

// The first entry equal to name (exact, case-sensitive, every byte of it: a name with a NUL
// inside is no name), so a name that occurs twice gives its scan-code entry; -1 when none is.
int keyCodeFromName(std::string_view name);
