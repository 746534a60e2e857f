// Mission index reader: never reads past the bytes, keeps its texts terminated, and hands out
// only text spans inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "screens/MissionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MissionTable table;
    clearMissionIndex(table);
    if (!readMissionIndex(std::string_view(reinterpret_cast<const char*>(data), size), table)) return 0;
    if (table.missionCount < 0 || table.missionCount > kMissionSlots) std::abort();
    volatile size_t lengths = 0;
    for (int i = 0; i < kMissionSlots; ++i) {
        const MissionRecord& r = table.records[i];
        lengths = lengths + std::strlen(r.title) + std::strlen(r.label) + std::strlen(r.summary);
        size_t offset = 0, length = 0;
        if (!missionTextSpan(table, i, size, offset, length)) continue;
        if (length > 0 && (offset > size || length > size - offset)) std::abort();
        volatile unsigned char sum = 0;
        for (size_t k = 0; k < length; ++k) sum = sum + data[offset + k];
    }
    return 0;
}
