/*
 * Fills the global character table from a data file read whole into memory. The parser checks
 * size, header, version and record count before it stores the first record, so a failed load
 * leaves the table and its count as they were. Each record is then decoded with its own key and
 * unpacked by fixed offsets, and the loader sets the global count last.
 */
#include "shell/CharacterProfiles.h"

#include <cstring>
#include <string>

#include "engine/ByteOrder.h"
#include "platform/base/GamePath.h"
#include "shell/ProfileKey.h"
#include "shell/StartupTableFile.h"

static_assert(kCharacterProfileRecordSize == 16 + 16 + 4 + 4 + 4 * kCharacterBonusCount);

CharacterProfile characterProfiles[kMaxCharacterProfiles] = {};
int characterProfileCount = 0;

void xorRecordBy(uint8_t* record, uint8_t key) {
    // The sum wraps at 8 bits: with key 250, byte 6 is XORed with 0.
    for (size_t i = 0; i < kCharacterProfileRecordSize; ++i)
        record[i] = static_cast<uint8_t>(record[i] ^ static_cast<uint8_t>(key + i));
}

ProfileFileResult parseCharacterProfiles(std::string_view bytes, CharacterProfile* profiles, int capacity,
                                         int& count) {
    count = 0;
    StartupTableFile file(bytes);
    if (file.size() < kCharacterProfileMinFileSize || !file.has(0, kCharacterProfileHeaderSize) ||
        !file.startsWithText(kCharacterProfileHeader))
        return ProfileFileResult::bad;
    int32_t records = 0, version = 0;
    if (!file.readInt32(kCharacterProfileCountOffset, records) ||
        !file.readInt32(kCharacterProfileCountOffset + 4, version))
        return ProfileFileResult::bad;
    if (version != kCharacterProfileVersion) return ProfileFileResult::wrongVersion;
    if (records < 0) return ProfileFileResult::bad;
    int stored = records < capacity ? records : capacity;
    // Every counted record must be there, even those beyond the capacity.
    if (!file.has(kCharacterProfileRecordsOffset, kCharacterProfileRecordSize * static_cast<size_t>(records)))
        return ProfileFileResult::bad;

    for (int i = 0; i < stored; ++i) {
        uint8_t record[kCharacterProfileRecordSize];
        std::memcpy(record, file.at(kCharacterProfileRecordsOffset + kCharacterProfileRecordSize * i), sizeof record);
        xorRecordBy(record, static_cast<uint8_t>(kProfileKey + i));
        CharacterProfile& p = profiles[i];
        // Zeroing the record first sets the 17th byte of both texts, which the 16-byte copies
        // below never reach.
        p = CharacterProfile{};
        std::memcpy(p.name, record, 16);
        std::memcpy(p.secondText, record + 16, 16);
        p.textIndex = loadI32(record + 32);
        p.number = loadI32(record + 36);
        for (int b = 0; b < kCharacterBonusCount; ++b) {
            int32_t v = loadI32(record + 40 + 4 * b);
            // A bonus over its limit becomes 0 instead of being cut to the limit: 31 gives 0 in an
            // ordinary slot but stays 31 in slot 7, whose offset is 40 + 4 * 7 = 68.
            int32_t limit = b == kCharacterBonusWideIndex ? 50 : 30;
            p.bonus[b] = v > limit ? 0 : v;  // negative values stay
        }
    }
    count = stored;
    return ProfileFileResult::ok;
}

bool loadCharacterProfiles(const char* dataFolder, int language) {
    std::string path = std::string(dataFolder ? dataFolder : "") + (language == 1 ? "profkor.dat" : "profeng.dat");
    std::string bytes;
    ProfileFileResult result = ProfileFileResult::bad;
    int count = 0;
    const bool read = platform::readWholeFile(path, bytes);
    if (read) result = parseCharacterProfiles(bytes, characterProfiles, kMaxCharacterProfiles, count);
    if (result == ProfileFileResult::wrongVersion) {
        // A wrong version can only come from a file that was read, hence the fixed true here.
        reportStartupTableError("Character Profile wrong version", path, true);
        return false;
    }
    if (result != ProfileFileResult::ok) {
        reportStartupTableError("Character Profile Data File Not Found", path, read);
        return false;
    }
    characterProfileCount = count;
    return true;
}
