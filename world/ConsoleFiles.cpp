/*
 * Reads and writes the console's small files through an already open FILE: plain help lines and
 * macro records, and the scrambled auto-play header and records. Each public reader empties its
 * output first, so a null or short file leaves empty text or zero fields. Calls continue where the
 * last one stopped, so the header has to be read or written before the first record.
 */
#include "world/ConsoleFiles.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"

void readHelpLinesFrom(FILE* file, char (&lines)[kHelpLineCount][kHelpLineSize]) {
    // Emptied first, so that strlen below finds a terminator also in lines the file never reached,
    // and a null file gives 30 empty lines.
    for (auto& line : lines) line[0] = '\0';
    if (!file) return;
    int n = 0;
    while (n < kHelpLineCount && std::fgets(lines[n], kHelpLineSize - 1, file)) ++n;
    // The last character of every line goes: its line end.
    for (auto& line : lines) {
        const size_t length = std::strlen(line);
        // An unread line has length 0, and length - 1 would wrap to a huge index.
        if (length > 0) line[length - 1] = '\0';
    }
}

void readChatMacrosFrom(FILE* file, char (&macros)[kChatMacroCount][kChatMacroSize]) {
    std::memset(macros, 0, sizeof macros);
    if (file) {
        // One read fills the records back to back: a file of 100 bytes gives macro 0 its 57 bytes
        // and macro 1 the other 43.
        const size_t read = std::fread(macros, 1, sizeof macros, file);
        (void)read;  // a short file leaves the rest empty
    }
    for (auto& macro : macros) macro[kChatMacroSize - 1] = '\0';
}

namespace {
bool readWord(int32_t& out, FILE* file) {
    unsigned char bytes[4];
    // out changes only once all four bytes have arrived, so a field cut short keeps the zero its
    // reader gave it.
    if (scrambledRead(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    out = loadI32(bytes);
    return true;
}

bool writeWord(int32_t value, FILE* file) {
    unsigned char bytes[4];
    storeI32(bytes, value);
    return scrambledWrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}
}  // namespace

AutoPlayHeaderRead readAutoPlayHeaderFrom(FILE* file, AutoPlayHeader& header) {
    header = AutoPlayHeader{};
    if (!file || !readWord(header.version, file)) return AutoPlayHeaderRead::truncated;
    if (header.version != kAutoPlayVersion) return AutoPlayHeaderRead::wrongVersion;
    // The operands stand in file order, and && stops at the first short read. With the version
    // they take 4 + 4 + 4 + 32 + 4 * 4 = 60 bytes.
    const bool whole = readWord(header.origin, file) && readWord(header.map, file) &&
                       scrambledRead(header.title, 1, sizeof header.title, file) == sizeof header.title &&
                       readWord(header.useCustomMaps, file) && readWord(header.gameType, file) &&
                       readWord(header.fragLimit, file) && readWord(header.timeLimit, file);
    header.title[sizeof header.title - 1] = '\0';
    return whole ? AutoPlayHeaderRead::ok : AutoPlayHeaderRead::truncated;
}

bool writeAutoPlayHeader(const AutoPlayHeader& header, FILE* file) {
    char title[sizeof header.title];
    std::memcpy(title, header.title, sizeof title);
    // Same order as the reader; on false, the fields before the failed one may already be written.
    return writeWord(header.version, file) && writeWord(header.origin, file) && writeWord(header.map, file) &&
           scrambledWrite(title, 1, sizeof title, file) == sizeof title && writeWord(header.useCustomMaps, file) &&
           writeWord(header.gameType, file) && writeWord(header.fragLimit, file) && writeWord(header.timeLimit, file);
}

bool writeAutoPlayRecord(const AutoPlayRecord& record, FILE* file) {
    unsigned char clock[4];
    storeF32(clock, record.clock);
    uint8_t message[sizeof record.message];
    std::memcpy(message, record.message, sizeof message);
    return scrambledWrite(clock, 1, sizeof clock, file) == sizeof clock && writeWord(record.slot, file) &&
           writeWord(record.length, file) && scrambledWrite(message, 1, sizeof message, file) == sizeof message;
}

bool readAutoPlayRecordFrom(FILE* file, AutoPlayRecord& record) {
    record = AutoPlayRecord{};
    unsigned char clock[4];
    if (!file || scrambledRead(clock, 1, sizeof clock, file) != sizeof clock) return false;
    record.clock = loadF32(clock);
    return readWord(record.slot, file) && readWord(record.length, file) &&
           scrambledRead(record.message, 1, sizeof record.message, file) == sizeof record.message;
}
