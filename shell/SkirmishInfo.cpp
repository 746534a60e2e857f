/*
 * Turns the bytes of skirmish.dat into rows of plain ints. loadSkirmishInfo reads the file and
 * parseSkirmishInfo checks it in full before it stores a row, so a refused file leaves
 * skirmishRows and skirmishCount as they were.
 */
#include "shell/SkirmishInfo.h"

#include <string>

#include "engine/ByteOrder.h"
#include "platform/base/GamePath.h"
#include "shell/StartupTableFile.h"

static_assert(kSkirmishRowSize == 4 * kSkirmishRowInts);

SkirmishRow skirmishRows[kMaxSkirmishStages] = {};
int skirmishCount = 0;

bool parseSkirmishInfo(std::string_view bytes, SkirmishRow* rows, int capacity, int& count) {
    count = 0;
    StartupTableFile file(bytes);
    if (file.size() < kSkirmishMinFileSize || !file.has(0, kSkirmishHeaderSize) ||
        !file.startsWithText(kSkirmishHeader))
        return false;
    int32_t rows32 = 0;
    if (!file.readInt32(kSkirmishCountOffset, rows32) || rows32 < 0) return false;
    int stored = rows32 < capacity ? rows32 : capacity;
    // The size test uses the file's own count, not the stored one: 40 counted rows need 25132 + 40
    // * 92 = 28812 bytes, though only 32 of them fit in skirmishRows.
    if (!file.has(kSkirmishRowsOffset, kSkirmishRowSize * static_cast<size_t>(rows32))) return false;
    for (int i = 0; i < stored; ++i)
        for (int v = 0; v < kSkirmishRowInts; ++v)
            rows[i].value[v] = loadI32(file.at(kSkirmishRowsOffset + kSkirmishRowSize * i + 4 * v));
    count = stored;
    return true;
}

bool loadSkirmishInfo(const char* dataFolder) {
    std::string path = std::string(dataFolder ? dataFolder : "") + "skirmish.dat";
    std::string bytes;
    int count = 0;
    const bool read = platform::readWholeFile(path, bytes);
    if (!read || !parseSkirmishInfo(bytes, skirmishRows, kMaxSkirmishStages, count)) {
        reportStartupTableError("Skirmish Data File Not Found", path, read);
        return false;
    }
    skirmishCount = count;
    return true;
}
