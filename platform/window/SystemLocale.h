#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The user's message locale (LC_ALL, then LC_MESSAGES, then LANG), "C" when none is set.
std::string systemLocaleName();

// Waits, except under the fixed test counter (QORV_FRAME_TIME), where the wait only moves
// that counter on, so test runs take no wall time for it.
void waitMilliseconds(uint32_t milliseconds);

}  // namespace platform
