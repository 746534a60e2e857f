// Map information reader: never reads past the bytes; names and descriptions stay terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/MapInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapInfo maps[4];
    int count = -1;
    if (!parseMapInfo(std::string_view(reinterpret_cast<const char*>(data), size), maps, 4, count)) return 0;
    if (count < 0 || count > 4) std::abort();
    for (int i = 0; i < count; ++i)
        if (maps[i].name[32] != 0 || maps[i].description[80] != 0) std::abort();
    return 0;
}
