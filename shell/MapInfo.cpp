/*
 * Decodes the map table file into the global mapInfo array. loadMapInfo passes the whole file to
 * parseMapInfo, which checks the header, the mark byte and the length before it writes a record.
 * mapCount is set only after a successful parse, so a failed load keeps the earlier maps.
 */
#include "shell/MapInfo.h"

#include <cstring>
#include <string>

#include "platform/base/GamePath.h"
#include "shell/StartupTableFile.h"

// Records are read as packed 112-byte blocks: record 2 starts at 132 + 224 = 356.
static_assert(kMapInfoNameSize + kMapInfoDescriptionSize == 112);

MapInfo mapInfo[kMaxMaps] = {};
int mapCount = 0;

void invertTextBytes(char* text, size_t size) {
    // A stored 255 decodes to 0 and so ends the text early.
    for (size_t i = 0; i < size && text[i] != 0; ++i) text[i] = static_cast<char>(255 - static_cast<uint8_t>(text[i]));
}

bool parseMapInfo(std::string_view bytes, MapInfo* maps, int capacity, int& count) {
    count = 0;
    StartupTableFile file(bytes);
    if (!file.has(0, kMapInfoHeaderSize) || !file.startsWithText(kMapInfoHeader) ||
        file.at(kMapInfoMarkOffset)[0] != kMapInfoMark)
        return false;
    int32_t maps32 = 0;
    if (!file.readInt32(kMapInfoCountOffset, maps32) || maps32 < 0) return false;
    int stored = maps32 < capacity ? maps32 : capacity;
    const size_t recordSize = kMapInfoNameSize + kMapInfoDescriptionSize;
    // Tests the file's own count, not the clamped one: 70 maps need 7840 bytes though only 64 fit
    // the table.
    if (!file.has(kMapInfoRecordsOffset, recordSize * static_cast<size_t>(maps32))) return false;
    for (int i = 0; i < stored; ++i) {
        const uint8_t* record = file.at(kMapInfoRecordsOffset + recordSize * i);
        MapInfo& m = maps[i];
        // Zeroing first leaves the byte after each copied field as its terminator.
        m = MapInfo{};
        std::memcpy(m.name, record, kMapInfoNameSize);
        std::memcpy(m.description, record + kMapInfoNameSize, kMapInfoDescriptionSize);
        invertTextBytes(m.name, kMapInfoNameSize);
        invertTextBytes(m.description, kMapInfoDescriptionSize);
        // The name's trailing blanks would end up in the stage file name.
        for (size_t n = std::strlen(m.name); n > 0 && m.name[n - 1] == ' '; --n) m.name[n - 1] = 0;
    }
    count = stored;
    return true;
}

bool loadMapInfo(const char* mapInfoFolder) {
    std::string path = std::string(mapInfoFolder ? mapInfoFolder : "") + "mapinfo.dat";
    std::string bytes;
    int count = 0;
    const bool read = platform::readWholeFile(path, bytes);
    if (!read || !parseMapInfo(bytes, mapInfo, kMaxMaps, count)) {
        reportStartupTableError("Map Infomation Data File Not Found", path, read);
        return false;
    }
    mapCount = count;
    return true;
}
