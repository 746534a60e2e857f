#pragma once

// 1 when a typed text holds nothing to show: empty, or only bytes 1 to 32. A byte of 128 or
// more (half of a Korean character) is never blank.
int isBlankText(const char* text);
