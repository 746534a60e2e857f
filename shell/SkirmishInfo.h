#pragma once
#include <cstdint>
#include <string_view>

// The skirmish stages, from skirmish.dat: stage n is played on map n with row n. A row is 23
// little-endian ints kept as read; the fields the screens and the battle use are named below.
inline constexpr int kSkirmishRowInts = 23;
struct SkirmishRow {
    int32_t value[kSkirmishRowInts];
};
enum SkirmishField {
    SKIRMISH_BLUE_COUNT = 1,
    SKIRMISH_BLUE_CHARACTERS = 2,  // eight character indices
    SKIRMISH_RED_COUNT = 10,
    SKIRMISH_RED_CHARACTERS = 11,  // eight character indices
    SKIRMISH_GAME_TYPE = 19,
    SKIRMISH_TIME_LIMIT = 20,
    SKIRMISH_FRAG_LIMIT = 21,
};

inline constexpr int kMaxSkirmishStages = 32;
extern SkirmishRow skirmishRows[kMaxSkirmishStages];
extern int skirmishCount;

inline constexpr const char* kSkirmishHeader = "QORV SKIRMISH INFOMATION DATA FILE";
inline constexpr size_t kSkirmishHeaderSize = 128;
inline constexpr size_t kSkirmishCountOffset = 128 + 25000;
inline constexpr size_t kSkirmishRowsOffset = kSkirmishCountOffset + 4;
inline constexpr size_t kSkirmishRowSize = 92;
inline constexpr size_t kSkirmishMinFileSize = 10000;

// The rows of a file's bytes; false for a small file, a bad header or a file that ends before
// the rows it counts. Rows beyond the capacity are not stored.
bool parseSkirmishInfo(std::string_view bytes, SkirmishRow* rows, int capacity, int& count);

// Reads dataFolder + "skirmish.dat". On a bad file shows "Skirmish Data File Not Found"
// captioned "ERROR" and returns false: the caller then ends the program (exit code -1).
[[nodiscard]] bool loadSkirmishInfo(const char* dataFolder);
