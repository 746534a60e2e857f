/*
 * Reads the mission index from bytes already in memory and works out where each briefing text
 * lies. readMissionIndex checks that the records and sizes fit before the small readers touch
 * them, since those check no bounds. It keeps at most 30 missions but remembers the file's own
 * count, because missionTextSpan needs that count to find the start of the texts.
 */
#include "screens/MissionFile.h"

#include <cstring>

#include "engine/ByteOrder.h"

namespace {
const unsigned char* bytesAt(std::string_view bytes, size_t offset) {
    return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

// The output needs size + 1 bytes. Clearing it first leaves a terminator even when the field is
// full: a title of 64 bytes still has a zero at index 64.
void readText(std::string_view bytes, size_t offset, size_t size, char* out) {
    std::memset(out, 0, size + 1);
    std::memcpy(out, bytes.data() + offset, size);
}

void readRecord(std::string_view bytes, size_t at, MissionRecord& r) {
    r.spare0 = loadI32(bytesAt(bytes, at));
    readText(bytes, at + kMissionTitleOffset, kMissionTitleSize, r.title);
    readText(bytes, at + kMissionLabelOffset, kMissionLabelSize, r.label);
    readText(bytes, at + kMissionSummaryOffset, kMissionSummarySize, r.summary);
    r.number = loadI32(bytesAt(bytes, at + kMissionNumberOffset));
    r.spare1 = loadI32(bytesAt(bytes, at + kMissionNumberOffset + 4));
    r.statusLine = loadI32(bytesAt(bytes, at + kMissionStatusOffset));
    r.spare2 = loadI32(bytesAt(bytes, at + kMissionLastSpareOffset));
}

// Where the sizes end and where the texts begin, for the file's own count.
uint64_t indexEnd(uint32_t fileCount) {
    // Counted in 64 bits so that a huge count cannot wrap round and pass the size check. Two
    // missions end at 16 + 248 * 2 = 512, so their texts begin at 522.
    return kMissionHeaderSize + (kMissionRecordSize + kMissionSizeField) * uint64_t{fileCount};
}
uint64_t textBase(uint32_t fileCount) { return indexEnd(fileCount) + kMissionGapSize; }
}  // namespace

void clearMissionIndex(MissionTable& table) {
    table.missionCount = 0;
    table.fileCount = 0;
    for (uint32_t& w : table.header) w = 0;
    for (int i = 0; i < kMissionSlots; ++i) {
        table.records[i] = MissionRecord{};
        table.records[i].spare2 = -1;
        table.textSize[i] = 0;
    }
}

bool readMissionIndex(std::string_view bytes, MissionTable& table) {
    if (bytes.size() < kMissionHeaderSize) return false;
    const uint32_t count = loadU32(bytesAt(bytes, 0));
    if (indexEnd(count) > bytes.size()) return false;
    MissionTable read;
    clearMissionIndex(read);
    read.fileCount = count;
    for (int i = 0; i < 3; ++i) read.header[i] = loadU32(bytesAt(bytes, 4 + 4 * static_cast<size_t>(i)));
    read.missionCount = count < kMissionSlots ? static_cast<int>(count) : kMissionSlots;
    for (int i = 0; i < read.missionCount; ++i)
        readRecord(bytes, kMissionHeaderSize + kMissionRecordSize * static_cast<size_t>(i), read.records[i]);
    // The sizes follow all the records in the file, not just those kept: with 40 missions they
    // start at 16 + 244 * 40 = 9776.
    const size_t sizes = kMissionHeaderSize + kMissionRecordSize * size_t{count};
    for (int i = 0; i < read.missionCount; ++i)
        read.textSize[i] = loadI32(bytesAt(bytes, sizes + kMissionSizeField * static_cast<size_t>(i)));
    table = read;
    return true;
}

bool missionTextSpan(const MissionTable& table, int i, size_t fileSize, size_t& offset, size_t& size) {
    // The limit is the slot count, not missionCount: unused slots have size 0 after
    // clearMissionIndex and so give an empty text.
    if (i < 0 || i >= kMissionSlots) return false;
    uint64_t at = textBase(table.fileCount);
    // No offsets are stored, so the earlier sizes are added up. With two missions of 100 and 50
    // bytes, the second text runs from 622 to 672.
    for (int k = 0; k < i; ++k) {
        if (table.textSize[k] < 0) return false;
        at += static_cast<uint64_t>(table.textSize[k]);
    }
    if (table.textSize[i] < 0) return false;
    if (table.textSize[i] == 0) {
        // An empty text reads nothing, wherever it would lie.
        offset = 0;
        size = 0;
        return true;
    }
    const uint64_t end = at + static_cast<uint64_t>(table.textSize[i]);
    if (end > fileSize) return false;
    offset = static_cast<size_t>(at);
    size = static_cast<size_t>(table.textSize[i]);
    return true;
}

std::string missionFilePath(const char* dataFolder) { return std::string(dataFolder) + "\\qorv.mis"; }
