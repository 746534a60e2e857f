/*
 * Converts the pilot list and the profile block between structs in memory and the exact bytes of
 * their files. Saving a profile runs encodeProfileBlock, scrambles the result and wraps it in
 * filler; reading takes the block out at its fixed offset, unscrambles it, tests the header and
 * then decodes. Both directions share one table of offsets, so a change of layout has to be made
 * in the encoder and the decoder together.
 */
#include "hangar/ProfileFormat.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "hangar/ProfileScramble.h"

// These checks stop the build when a size constant no longer agrees with the sum of its fields,
// since files already on disk have the old layout.
static_assert(kPilotListEntrySize == 4 + kPilotNameSize + 4);
static_assert(kPilotListHeaderSize == 5 * 4 + kCurrentPilotNameSize);
static_assert(kProfileBlockSize == 128 + 128 + 4 + 4 + 464 + 8 + 5 * 4 + 8 + 6 * 4 + 8 + 36 * 4);
static_assert(kProfileFileSize == 45939);

namespace {
// Field offsets of the block.
constexpr size_t kNameAt = 128, kCharacterAt = 256, kProgressAt = 260, kReservedAt = 264;
// Each 8-byte tag stands directly before its array: the parts tag at 728 puts the parts at 736,
// and five of them end at 756, where the loadout tag starts.
constexpr size_t kPartsTagAt = 728, kPartsAt = 736, kLoadoutTagAt = 756, kLoadoutAt = 764;
constexpr size_t kPaintTagAt = 788, kPaintAt = 796;
// 796 + 144 = 940: the paint ends exactly at the end of the block.
static_assert(kPaintAt + 36 * 4 == kProfileBlockSize);
static_assert(kReservedAt + sizeof(ProfileBlock::reserved) == kPartsTagAt);

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A text into a zero-padded field, cut so that the field keeps a terminator.
void setField(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    // Copying at most size - 1 bytes over zeros leaves the last byte as terminator. A null text
    // leaves the field empty.
    if (text) std::strncpy(field, text, size - 1);
}

void putI32(std::string& out, int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}
}  // namespace

bool parsePilotListHeader(std::string_view bytes, PilotListHeader& header) {
    // The length is tested first, so the signature is not read from a shorter input. On false the
    // header is left as it was.
    if (bytes.size() < kPilotListHeaderSize || loadU32(bytesOf(bytes)) != kPilotListSignature) return false;
    const unsigned char* p = bytesOf(bytes);
    header.count = loadI32(p + 4);
    header.current = loadI32(p + 8);
    header.scrollTop = loadI32(p + 12);
    header.cursorRow = loadI32(p + 16);
    std::memcpy(header.currentName, p + 20, kCurrentPilotNameSize);
    // The file's bytes may fill the whole field, so the last one is forced to zero.
    header.currentName[kCurrentPilotNameSize - 1] = 0;
    return true;
}

// count sets how many entries are written, while header.count is stored as given; the caller has
// to keep them equal. Two entries give 52 + 2 * 72 = 196 bytes.
std::string formatPilotList(const PilotListHeader& header, const PilotListEntry* entries, int count) {
    std::string out;
    putI32(out, static_cast<int32_t>(kPilotListSignature));
    putI32(out, header.count);
    putI32(out, header.current);
    putI32(out, header.scrollTop);
    putI32(out, header.cursorRow);
    out.append(header.currentName, kCurrentPilotNameSize);
    for (int i = 0; i < count; ++i) {
        putI32(out, entries[i].slot);
        // The whole field goes out, padding included, to keep every entry at 72 bytes.
        out.append(entries[i].name, kPilotNameSize);
        putI32(out, entries[i].character);
    }
    return out;
}

void setDefaultProfileBlock(ProfileBlock& block, const char* name, int32_t character) {
    // Zeroes the reserved bytes and sets all five parts to index 0.
    block = ProfileBlock{};
    setField(block.header, sizeof block.header, kProfileHeaderText);
    setField(block.name, sizeof block.name, name);
    block.character = character;
    block.progress = 0;
    setField(block.partsTag, sizeof block.partsTag, "[TRAP]");
    setField(block.loadoutTag, sizeof block.loadoutTag, "[NOPA]");
    setField(block.paintTag, sizeof block.paintTag, "[ROLO]");
    // Item slot 1 and weapon slot 4 start empty; item slot 2 holds 17 and weapon slots 1 to 3 hold
    // 0, 2 and 8.
    const int32_t loadout[6] = {-1, 17, 0, 2, 8, -1};
    std::memcpy(block.loadout, loadout, sizeof loadout);
    for (auto& row : block.paint) {
        const float zones[6] = {170.0f, 0.4f, 0.0f, 170.0f, 0.4f, 0.0f};
        std::memcpy(row, zones, sizeof zones);
    }
}

// Going field by field keeps struct padding and the machine's byte order out of the file. The
// fields cover all 940 bytes, so out needs no clearing beforehand.
void encodeProfileBlock(const ProfileBlock& b, uint8_t out[kProfileBlockSize]) {
    std::memcpy(out, b.header, sizeof b.header);
    std::memcpy(out + kNameAt, b.name, sizeof b.name);
    storeI32(out + kCharacterAt, b.character);
    storeI32(out + kProgressAt, b.progress);
    std::memcpy(out + kReservedAt, b.reserved, sizeof b.reserved);
    std::memcpy(out + kPartsTagAt, b.partsTag, sizeof b.partsTag);
    for (int i = 0; i < 5; ++i) storeI32(out + kPartsAt + 4 * i, b.parts[i]);
    std::memcpy(out + kLoadoutTagAt, b.loadoutTag, sizeof b.loadoutTag);
    for (int i = 0; i < 6; ++i) storeI32(out + kLoadoutAt + 4 * i, b.loadout[i]);
    std::memcpy(out + kPaintTagAt, b.paintTag, sizeof b.paintTag);
    // Row by row: the whole mech's first hue, r 5 and v 0, lies at 796 + 4 * 30 = 916.
    for (int r = 0; r < 6; ++r)
        for (int v = 0; v < 6; ++v) storeF32(out + kPaintAt + 4 * (6 * r + v), b.paint[r][v]);
}

void decodeProfileBlock(const uint8_t in[kProfileBlockSize], ProfileBlock& b) {
    std::memcpy(b.header, in, sizeof b.header);
    std::memcpy(b.name, in + kNameAt, sizeof b.name);
    b.character = loadI32(in + kCharacterAt);
    b.progress = loadI32(in + kProgressAt);
    std::memcpy(b.reserved, in + kReservedAt, sizeof b.reserved);
    std::memcpy(b.partsTag, in + kPartsTagAt, sizeof b.partsTag);
    for (int i = 0; i < 5; ++i) b.parts[i] = loadI32(in + kPartsAt + 4 * i);
    std::memcpy(b.loadoutTag, in + kLoadoutTagAt, sizeof b.loadoutTag);
    for (int i = 0; i < 6; ++i) b.loadout[i] = loadI32(in + kLoadoutAt + 4 * i);
    std::memcpy(b.paintTag, in + kPaintTagAt, sizeof b.paintTag);
    for (int r = 0; r < 6; ++r)
        for (int v = 0; v < 6; ++v) b.paint[r][v] = loadF32(in + kPaintAt + 4 * (6 * r + v));
}

bool profileHeaderMatches(const uint8_t* header) {
    // The search is bounded by the field, so a header without a terminator is refused and not read
    // past its end.
    const void* end = std::memchr(header, 0, kProfileHeaderSize);
    if (!end) return false;
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - header);
    // Comparing the lengths first refuses a header that merely begins with the expected text.
    return length == std::strlen(kProfileHeaderText) && std::memcmp(header, kProfileHeaderText, length) == 0;
}

namespace {
// The first length bytes of the block, unscrambled; false when the file cannot hold the whole
// block or its header differs.
bool unscrambledPrefix(std::string_view fileBytes, uint8_t* out, size_t length) {
    // Even a short prefix needs the full 20000 + 940 bytes, so a file cut off inside the block
    // fails the summary read as well as the full one.
    if (fileBytes.size() < kProfileBlockOffset + kProfileBlockSize) return false;
    std::memcpy(out, fileBytes.data() + kProfileBlockOffset, length);
    scrambleBytes(out, length);
    return profileHeaderMatches(out);
}
}  // namespace

bool readProfileCharacter(std::string_view fileBytes, int32_t& character) {
    // 260 bytes reach just past the character at 256, which spares decoding the whole block when
    // the character alone is wanted.
    uint8_t summary[kProfileSummarySize];
    if (!unscrambledPrefix(fileBytes, summary, sizeof summary)) return false;
    character = loadI32(summary + kCharacterAt);
    return true;
}

bool readProfileBlock(std::string_view fileBytes, ProfileBlock& block) {
    uint8_t bytes[kProfileBlockSize];
    if (!unscrambledPrefix(fileBytes, bytes, sizeof bytes)) return false;
    // Decoding waits for the header test, so a bad file leaves the caller's block untouched.
    decodeProfileBlock(bytes, block);
    return true;
}

std::string formatProfileFile(const ProfileBlock& block, const uint8_t filler[kProfileFillerSize]) {
    uint8_t bytes[kProfileBlockSize];
    encodeProfileBlock(block, bytes);
    scrambleBytes(bytes, sizeof bytes);
    const std::string_view f(reinterpret_cast<const char*>(filler), kProfileFillerSize);
    std::string out;
    out.reserve(kProfileFileSize);
    // Two fillers of 10000 bytes put the block at kProfileBlockOffset, where unscrambledPrefix
    // looks for it.
    out.append(f).append(f);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    out.append(f).append(f);
    // The rest is cut from the filler: 45939 - 40940 = 4999 bytes.
    out.append(f.substr(0, kProfileFileSize - out.size()));
    return out;
}
