#pragma once
#include <cstdarg>
#include <cstddef>

// A text written in the source as UTF-8, in the game's bytes (KS X 1001 as EUC-KR, ASCII as
// it is). Each text is converted once, the first time it is asked for; the pointer stays valid.
const char* gameText(const char* utf8);

// printf into a fixed buffer: cut to fit, always terminated; no format gives an empty text.
void formatTextBy(char* out, size_t size, const char* format, va_list args);
