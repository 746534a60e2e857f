#pragma once
#include <cstdint>
#include <string_view>

// The characters a pilot can be, with the bonuses they give, from profkor.dat / profeng.dat.
inline constexpr int kCharacterBonusCount = 9;
inline constexpr int kCharacterBonusWideIndex = 7;  // the bonus at record offset 68: up to 50
struct CharacterProfile {
    char name[17];        // the file's 16 bytes, always terminated
    char secondText[17];  // the file's 16 bytes, always terminated
    int32_t textIndex;    // textTable line 545 + textIndex describes the character
    int32_t number;
    int32_t bonus[kCharacterBonusCount];  // percentages
};

inline constexpr int kMaxCharacterProfiles = 16;
extern CharacterProfile characterProfiles[kMaxCharacterProfiles];
extern int characterProfileCount;

// File layout.
inline constexpr const char* kCharacterProfileHeader = "QORV CHARACTER PROFILE DATA FILE";
inline constexpr size_t kCharacterProfileHeaderSize = 128;
inline constexpr size_t kCharacterProfileCountOffset = 128 + 66666;
inline constexpr size_t kCharacterProfileRecordsOffset = kCharacterProfileCountOffset + 8;
inline constexpr size_t kCharacterProfileRecordSize = 76;
inline constexpr int32_t kCharacterProfileVersion = 4547;
inline constexpr size_t kCharacterProfileMinFileSize = 10000;

// XORs each of the 76 bytes of a record with (key + its position) as a byte; its own inverse.
void xorRecordBy(uint8_t* record, uint8_t key);

enum class ProfileFileResult { ok, bad, wrongVersion };

// The records of a profile file's bytes. Records beyond the capacity are not stored; a file
// that ends before the records it counts is bad.
ProfileFileResult parseCharacterProfiles(std::string_view bytes, CharacterProfile* profiles, int capacity,
                                         int& count);

// Reads dataFolder + "profkor.dat" (language 1) or + "profeng.dat". On a bad file shows
// "Character Profile Data File Not Found" (or "Character Profile wrong version") captioned
// "ERROR" and returns false: the caller then ends the program with exit code -1.
[[nodiscard]] bool loadCharacterProfiles(const char* dataFolder, int language);
