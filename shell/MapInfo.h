#pragma once
#include <cstdint>
#include <string_view>

// Names and descriptions of the maps, from mapinfo.dat. Maps 0-21 are offered by the
// lobbies, 22-24 are hidden. The name is also the stage's file name ("map/" + name + ".bfd").
struct MapInfo {
    char name[33];         // the file's 32 bytes, trailing blanks removed, always terminated
    char description[81];  // the file's 80 bytes, always terminated
};

inline constexpr int kMaxMaps = 64;
extern MapInfo mapInfo[kMaxMaps];
extern int mapCount;

inline constexpr const char* kMapInfoHeader = "QORV MAP INFOMATION DATA FILE";
inline constexpr size_t kMapInfoHeaderSize = 128;
inline constexpr size_t kMapInfoMarkOffset = 50;  // a header byte that must be 26
inline constexpr uint8_t kMapInfoMark = 26;
inline constexpr size_t kMapInfoCountOffset = 128;
inline constexpr size_t kMapInfoRecordsOffset = 132;
inline constexpr size_t kMapInfoNameSize = 32;
inline constexpr size_t kMapInfoDescriptionSize = 80;

// Complements every byte (b becomes 255 - b) of a zero-terminated text in place, stopping at
// the terminator or after size bytes.
void invertTextBytes(char* text, size_t size);

// The maps of a file's bytes; false for a bad header or a file that ends before the maps it
// counts. Maps beyond the capacity are not stored.
bool parseMapInfo(std::string_view bytes, MapInfo* maps, int capacity, int& count);

// Reads mapInfoFolder + "mapinfo.dat". On a bad file shows "Map Infomation Data File Not
// Found" captioned "ERROR" and returns false: the caller then ends the program (exit code -1).
[[nodiscard]] bool loadMapInfo(const char* mapInfoFolder);
