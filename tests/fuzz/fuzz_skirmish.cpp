// Skirmish table reader: never reads past the bytes or stores beyond the capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/SkirmishInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SkirmishRow rows[4];
    int count = -1;
    if (!parseSkirmishInfo(std::string_view(reinterpret_cast<const char*>(data), size), rows, 4, count)) return 0;
    if (count < 0 || count > 4) std::abort();
    return 0;
}
