#pragma once
#include <cstdint>
#include <cstdio>

// The small files of the Console: the help page, the chat macros and the header of an
// auto-play file. Readers take an open file and never read past what they were given.

// Help.txt: up to 30 lines; each keeps at most 62 characters less its line end, the rest of a
// longer line becoming the next help line. Lines not read stay empty.
inline constexpr int kHelpLineCount = 30;
inline constexpr int kHelpLineSize = 64;
void readHelpLinesFrom(FILE* file, char (&lines)[kHelpLineCount][kHelpLineSize]);

// Chat.scp: 100 raw records of 57 bytes, each cut at its 57th byte; a short file leaves the
// rest empty.
inline constexpr int kChatMacroCount = 100;
inline constexpr int kChatMacroSize = 57;
inline constexpr int kChatMacroFileSize = kChatMacroCount * kChatMacroSize;
void readChatMacrosFrom(FILE* file, char (&macros)[kChatMacroCount][kChatMacroSize]);

// The header of an auto-play file, scrambled, before its records.
inline constexpr int32_t kAutoPlayVersion = 4609;
struct AutoPlayHeader {
    int32_t version;
    int32_t origin;  // GameOrigin
    int32_t map;
    char title[32];  // terminated when read
    int32_t useCustomMaps;
    int32_t gameType;
    int32_t fragLimit;
    int32_t timeLimit;  // minutes
};
inline constexpr int kAutoPlayHeaderSize = 60;
static_assert(sizeof(AutoPlayHeader) == kAutoPlayHeaderSize);

enum class AutoPlayHeaderRead { ok, wrongVersion, truncated };
// The version is read and checked before any other field; on a wrong version or a short file
// the fields after it are not used.
AutoPlayHeaderRead readAutoPlayHeaderFrom(FILE* file, AutoPlayHeader& header);
// The header's bytes as the reader takes them (the content compiler and tests write them).
bool writeAutoPlayHeader(const AutoPlayHeader& header, FILE* file);

// One record after the header: a battle message as it was sent or received, with the
// recording clock and the player slot it came from (this station's for one it sent).
struct AutoPlayRecord {
    float clock;
    int32_t slot;
    int32_t length;  // always 64
    uint8_t message[64];
};
inline constexpr int kAutoPlayRecordSize = 76;
static_assert(sizeof(AutoPlayRecord) == kAutoPlayRecordSize);
bool writeAutoPlayRecord(const AutoPlayRecord& record, FILE* file);
// False at the end of the file or on a record cut short.
bool readAutoPlayRecordFrom(FILE* file, AutoPlayRecord& record);
