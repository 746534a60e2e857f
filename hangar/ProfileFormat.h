#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The two files of the pilots: the list file initdata\qorvuser.dat and one profile file per
// pilot, save\<name>.qvs. Both little-endian, read and written field by field.

// ---- The pilot list ----
inline constexpr int kPilotListCapacity = 128;
inline constexpr int kPilotNameSize = 64;
inline constexpr int kCurrentPilotNameSize = 32;
// A name passes through 32-byte fields on its way from a file name into the list.
inline constexpr int kPilotNameLimit = kCurrentPilotNameSize - 1;
inline constexpr uint32_t kPilotListSignature = 0xFEFEFEF7u;
inline constexpr size_t kPilotListEntrySize = 72;
inline constexpr size_t kPilotListHeaderSize = 52;

struct PilotListEntry {
    int32_t slot;  // position when the scan built the list; written, never read back
    char name[kPilotNameSize];
    int32_t character;  // character profile index; -1 in a cleared entry
};

// The list file's fields before its entries.
struct PilotListHeader {
    int32_t count;
    int32_t current;
    int32_t scrollTop;
    int32_t cursorRow;
    char currentName[kCurrentPilotNameSize];  // always terminated once read
};

// False when the bytes are too short for the fields or do not start with the signature.
bool parsePilotListHeader(std::string_view bytes, PilotListHeader& header);
std::string formatPilotList(const PilotListHeader& header, const PilotListEntry* entries, int count);

// ---- The profile block and its file ----
inline constexpr size_t kProfileBlockSize = 940;
inline constexpr size_t kProfileHeaderSize = 128;   // the header text's field
inline constexpr size_t kProfileSummarySize = 260;  // header, name and character
inline constexpr size_t kProfileFillerSize = 10000;
inline constexpr size_t kProfileBlockOffset = 2 * kProfileFillerSize;
inline constexpr size_t kProfileFileSize = kProfileBlockOffset + kProfileBlockSize + 2 * kProfileFillerSize + 4999;
inline constexpr const char* kProfileHeaderText = "QORV USER PROFILE DATA Master ver 1.00.0106";
inline constexpr int kTopSkirmishProgress = 16;
inline constexpr int kFillerByteLimit = 253;  // filler bytes are 0 to this

struct ProfileBlock {
    char header[128];
    char name[128];
    int32_t character;
    int32_t progress;  // skirmish stages won, 0 to 16
    uint8_t reserved[464];
    char partsTag[8];
    int32_t parts[5];  // head, chest, arm, leg, booster
    char loadoutTag[8];
    int32_t loadout[6];  // item slot 1, item slot 2, weapon slots 1 to 4; -1 empty
    char paintTag[8];
    float paint[6][6];  // per part and the whole mech: hue, saturation, value of zone 1, then of zone 2
};

// A new pilot's block: the defaults, the name (cut to the field) and the character.
void setDefaultProfileBlock(ProfileBlock& block, const char* name, int32_t character);
void encodeProfileBlock(const ProfileBlock& block, uint8_t out[kProfileBlockSize]);
void decodeProfileBlock(const uint8_t in[kProfileBlockSize], ProfileBlock& block);

// The header test on unscrambled bytes (at least kProfileHeaderSize of them): the text up to
// its terminator is the profile header.
bool profileHeaderMatches(const uint8_t* header);

// From a profile file's leading bytes. A file too short to hold the whole block is bad, as is
// one whose header differs.
bool readProfileCharacter(std::string_view fileBytes, int32_t& character);
bool readProfileBlock(std::string_view fileBytes, ProfileBlock& block);

// The whole profile file around the scrambled block, with the given filler.
std::string formatProfileFile(const ProfileBlock& block, const uint8_t filler[kProfileFillerSize]);
