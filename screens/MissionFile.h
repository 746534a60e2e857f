#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The mission index "qorv.mis" of the data folder, plain little-endian bytes: a count and three
// spare words, a 244-byte record per mission, the size of each mission's briefing text, ten
// bytes not read, then the texts one after the other.
inline constexpr int kMissionSlots = 30;
inline constexpr size_t kMissionHeaderSize = 16;
inline constexpr size_t kMissionRecordSize = 244;
inline constexpr size_t kMissionSizeField = 4;
inline constexpr size_t kMissionGapSize = 10;
inline constexpr size_t kMissionTitleSize = 64, kMissionLabelSize = 32, kMissionSummarySize = 128;
inline constexpr size_t kMissionTitleOffset = 4, kMissionLabelOffset = 68, kMissionSummaryOffset = 100;
inline constexpr size_t kMissionNumberOffset = 228, kMissionStatusOffset = 236, kMissionLastSpareOffset = 240;
static_assert(kMissionSummaryOffset + kMissionSummarySize == kMissionNumberOffset);
static_assert(kMissionLastSpareOffset + 4 == kMissionRecordSize);
// The largest mission file read.
inline constexpr size_t kMaxMissionFileSize = 16u << 20;

struct MissionRecord {
    int32_t spare0;
    char title[kMissionTitleSize + 1];  // always terminated
    char label[kMissionLabelSize + 1];
    char summary[kMissionSummarySize + 1];
    int32_t number;
    int32_t spare1;
    int32_t statusLine;  // the fourth column shows text line 511 + this
    int32_t spare2;
};

struct MissionTable {
    int missionCount = 0;        // missions listed, at most kMissionSlots
    uint32_t fileCount = 0;      // the file's own count: where its texts begin
    uint32_t header[3] = {};
    MissionRecord records[kMissionSlots];
    int32_t textSize[kMissionSlots];
};

// An empty table: no missions, each record's last spare word -1.
void clearMissionIndex(MissionTable& table);

// The index from a file's bytes; false when the file ends before its records and sizes (the
// table is then untouched; the ten bytes after the sizes are not read). A count above the table's lists the first missions.
bool readMissionIndex(std::string_view bytes, MissionTable& table);

// Where mission i's text lies in the file: false for a negative size on the way, a text past
// the end of the file or a mission outside the table's slots. An empty text always reads
// (nothing), so mission 0 of an empty index opens an empty page.
bool missionTextSpan(const MissionTable& table, int i, size_t fileSize, size_t& offset, size_t& size);

// The path of the file for the data folder ("initdata/").
std::string missionFilePath(const char* dataFolder);
