/*
 * Keeps the pilot list, its list file and the profile block in step with the save folder.
 * scanProfiles rebuilds the list from the profile files and recovers the last pilot by the name in
 * the old list file. Create, load and save then work on selectedPilot, and their list write copies
 * that index to currentPilot. Loading carries a profile from file to block to savedSelection;
 * saving carries it back the other way. A failed list write sets pilotCount to 0, so the list
 * counts as empty until a scan or a read sets it again.
 */
#include "hangar/UserProfileStore.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "hangar/PilotName.h"
#include "platform/base/GamePath.h"
#include "screens/StageSelect.h"
#include "shell/CharacterProfiles.h"
#include "shell/HangarSelection.h"
#include "shell/SaveNotice.h"
#include "shell/Startup.h"

UserProfileStore userProfileStore;

namespace {
constexpr int kCharacterPictures = 9;
// The highest index of each part kind, the online character's extra parts included; item and
// weapon ids run from -1 (none) to the last special item.
constexpr int32_t kLastPartIndex[5] = {19, 13, 17, 19, 15};
constexpr int32_t kLastItemId = 36;
// Reading stops at the end of the block, so the filler bytes of a profile are not needed to load
// it.
constexpr size_t kProfileReadSize = kProfileBlockOffset + kProfileBlockSize;

// At most limit bytes from the start of a game file; false when it cannot be opened or read.
bool readLeadingBytes(const std::string& path, size_t limit, std::string& out) {
    FILE* f = platform::openGameFile(path, "rb");
    if (!f) return false;
    out.resize(limit);
    size_t n = std::fread(out.data(), 1, limit, f);
    bool ok = !std::ferror(f);
    std::fclose(f);
    // A file shorter than limit gives a shorter string and still counts as read; the parsers get
    // the real length to judge. An empty file gives an empty string.
    out.resize(n);
    return ok;
}

void setName(char* field, size_t size, const char* name) {
    // Zeroing the whole field first leaves no bytes of an earlier name and guarantees the
    // terminator. A longer name is cut to size - 1 characters.
    std::memset(field, 0, size);
    std::strncpy(field, name, size - 1);
}

// Three filler bytes, 0 to kFillerByteLimit, from 63 random bits.
void putFillerBytes(uint8_t* out, uint64_t bits) {
    constexpr uint64_t kValues = kFillerByteLimit + 1;
    // Multiplying and shifting scales 21 bits to the range without a division. With 254 values, 0
    // gives 0, 0x100000 gives 127 and 0x1FFFFF gives 253.
    out[0] = static_cast<uint8_t>(((bits & 0x1FFFFF) * kValues) >> 21);
    out[1] = static_cast<uint8_t>((((bits >> 21) & 0x1FFFFF) * kValues) >> 21);
    out[2] = static_cast<uint8_t>((((bits >> 42) & 0x1FFFFF) * kValues) >> 21);
}

// Case-blind by ASCII letters, then by the exact bytes, so the order never depends on the folder.
bool nameBefore(const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    // "anna" and "Anna" tie without case, so the bytes decide and "Anna" comes first.
    return c != 0 ? c < 0 : a < b;
}
}  // namespace

UserProfileStore::UserProfileStore(std::string root) : root_(std::move(root)) {
    std::random_device seed;
    // Two 32-bit draws fill the upper and lower half of the state.
    filler_.state = (uint64_t(seed()) << 32) | seed();
    for (PilotListEntry& e : pilotList) clearEntry(e);
    setDefaultProfileBlock(block, "", 0);
}

void UserProfileStore::setRoot(std::string root) { root_ = std::move(root); }

void UserProfileStore::clearEntry(PilotListEntry& entry) {
    entry.slot = 0;
    std::memset(entry.name, 0, sizeof entry.name);
    entry.character = -1;
}

void UserProfileStore::removeEntry(int entry) {
    const int count = std::clamp(pilotCount, 0, kPilotListCapacity);
    if (entry < 0 || entry >= count) return;
    // Closing the gap keeps the named entries in one unbroken run, which heldEntries relies on.
    // Removing entry 1 of 3 moves entry 2 to 1, clears entry 2 and leaves a count of 2.
    for (int i = entry; i < count - 1; ++i) pilotList[i] = pilotList[i + 1];
    clearEntry(pilotList[count - 1]);
    pilotCount = count - 1;
    if (pilotCount == 0) {
        listScrollTop = listCursorRow = selectedPilot = 0;
    } else if (entry == count - 1) {
        // With the last entry gone the cursor moves up a row, or the view scrolls up when the
        // cursor is already on the top row. Top 2 and row 2 of five pilots become top 2 and row 1,
        // so pilot 3 is selected; top 4 and row 0 become top 3 and row 0, the same pilot.
        if (listCursorRow > 0)
            --listCursorRow;
        else if (listScrollTop > 0)
            --listScrollTop;
        selectedPilot = listScrollTop + listCursorRow;
    }
}

std::string UserProfileStore::gamePath(const std::string& path) const {
    return root_.empty() ? path : root_ + "/" + path;
}

std::string UserProfileStore::listFilePath() const { return gamePath(std::string(dataFolder) + "\\qorvuser.dat"); }

std::string UserProfileStore::saveFolderPath() const { return gamePath("save"); }

std::string UserProfileStore::profileFilePath(int entry) const {
    if (entry < 0 || entry >= kPilotListCapacity || pilotList[entry].name[0] == 0) return {};
    std::string fileName;
    if (!profileFileNameOf(pilotList[entry].name, fileName)) return {};
    return gamePath("save\\" + fileName);
}

bool UserProfileStore::ensureSaveFolder() {
    return platform::gameFolderExists(saveFolderPath()) || platform::makeGameFolder(saveFolderPath());
}

int32_t UserProfileStore::knownCharacter(int32_t character) {
    // The smaller of the loaded profiles and the pictures is the limit. With 12 profiles loaded,
    // characters 0 to 8 pass, while 9 and -1 become 0.
    int known = std::min(characterProfileCount, kCharacterPictures);
    return character >= 0 && character < known ? character : 0;
}

int UserProfileStore::heldEntries() const {
    int n = 0;
    while (n < kPilotListCapacity && pilotList[n].name[0] != 0) ++n;
    return n;
}

int UserProfileStore::findPilotByName(const char* name) const {
    for (int i = 0; i < pilotCount; ++i)
        if (std::strncmp(pilotList[i].name, name, kCurrentPilotNameSize) == 0) return i;
    return -1;
}

void UserProfileStore::scanProfiles() {
    // Entries are cleared before anything can return, so names from an earlier scan do not survive
    // a missing or empty folder.
    for (PilotListEntry& e : pilotList) clearEntry(e);
    pilotCount = 0;
    damagedProfileFile.clear();
    if (!platform::gameFolderExists(saveFolderPath())) {
        platform::removeGameFile(listFilePath());
        return;
    }
    std::vector<std::string> files;
    platform::listGameFolderFiles(saveFolderPath(), files);
    // With no profile file in the folder an empty list is written, replacing whatever the list
    // file held.
    if (std::none_of(files.begin(), files.end(), isProfileFileName)) {
        writeProfileList(0);
        return;
    }
    std::vector<std::pair<std::string, std::string>> pilots;  // name, file name
    for (const std::string& file : files) {
        std::string name;
        if (pilotNameOfFile(file, name)) pilots.emplace_back(name, file);
    }
    std::sort(pilots.begin(), pilots.end(), [](const auto& a, const auto& b) { return nameBefore(a.first, b.first); });

    // Files that are not good profiles (another version, damage, a foreign file) are left alone.
    int good = 0;
    for (const auto& [name, file] : pilots) {
        // A full list ends the loop, so later files are neither opened nor checked for damage.
        if (good == kPilotListCapacity) break;
        std::string bytes;
        int32_t character = 0;
        if (!readLeadingBytes(gamePath("save/" + file), kProfileReadSize, bytes) ||
            !readProfileCharacter(bytes, character)) {
            std::fprintf(stderr, "qorvgame: %s: damaged pilot profile, left unlisted\n",
                         platform::resolveGamePath(gamePath("save/" + file)).c_str());
            // Just the first damaged file in name order is kept for the report; later ones go to
            // stderr alone.
            if (damagedProfileFile.empty()) damagedProfileFile = file;
            continue;
        }
        PilotListEntry& e = pilotList[good];
        e.slot = good;
        setName(e.name, sizeof e.name, name.c_str());
        e.character = knownCharacter(character);
        ++good;
    }
    pilotCount = good;
    // The order matters here. The entries must be in place first, because the read limits its
    // count by them, and the read must come before the write, because it fetches the last pilot's
    // name that the write carries over. The write then restores the count and zeroes the position,
    // and the name lookup below gives currentPilot its index again.
    readProfileList();
    writeProfileList(good);
    int found = findPilotByName(currentPilotName);
    currentPilot = found >= 0 ? found : 0;
}

void UserProfileStore::readProfileList() {
    std::string bytes;
    PilotListHeader header{};
    if (!readLeadingBytes(listFilePath(), kPilotListHeaderSize, bytes) || !parsePilotListHeader(bytes, header)) {
        pilotCount = 0;
        currentPilot = 0;  // no list, so no index into it
        return;
    }
    // The file's count is limited to the entries in memory: a count of 40 with 3 pilots held
    // becomes 3, and a negative one becomes 0.
    pilotCount = std::clamp(header.count, 0, heldEntries());
    currentPilot = header.current;
    listScrollTop = header.scrollTop;
    listCursorRow = header.cursorRow;
    std::memcpy(currentPilotName, header.currentName, sizeof currentPilotName);
    ensureSaveFolder();
    // The name outranks the stored index, since a new profile sorted ahead of the pilot shifts its
    // place from, say, 2 to 3. The index serves only when the name is not found, and falls back to
    // 0 when it is out of range.
    int found = findPilotByName(currentPilotName);
    if (found >= 0)
        currentPilot = found;
    else if (currentPilot < 0 || currentPilot >= pilotCount)
        currentPilot = 0;
}

bool UserProfileStore::writeProfileList() { return writeList(false, 0); }

bool UserProfileStore::writeProfileList(int count) { return writeList(true, std::max(count, 0)); }

bool UserProfileStore::writeList(bool scanForm, int count) {
    // This comes before the file is opened, so currentPilot follows the selection even when the
    // write fails. The scan form sets it to 0 further down.
    currentPilot = selectedPilot;
    platform::AtomicFileWriter writer(listFilePath());
    if (!writer.file()) {
        pilotCount = 0;
        return false;
    }
    if (scanForm) {
        pilotCount = std::min(count, kPilotListCapacity);
        // The scan form leaves currentPilotName alone, so the name just read from the old list
        // goes into the new one.
        currentPilot = listScrollTop = listCursorRow = 0;
    } else {
        pilotCount = std::clamp(pilotCount, 0, kPilotListCapacity);
        const bool listed = currentPilot >= 0 && currentPilot < kPilotListCapacity;
        // The plain form stores the selected pilot's name beside its index; an index outside the
        // table stores an empty name.
        setName(currentPilotName, sizeof currentPilotName, listed ? pilotList[currentPilot].name : "");
    }
    PilotListHeader header{pilotCount, currentPilot, listScrollTop, listCursorRow, {}};
    std::memcpy(header.currentName, currentPilotName, sizeof header.currentName);
    const std::string bytes = formatPilotList(header, pilotList, pilotCount);
    // A short write and a failed commit are treated alike: the caller gets false and the list
    // counts as empty.
    if (std::fwrite(bytes.data(), 1, bytes.size(), writer.file()) != bytes.size() || !writer.commit()) {
        pilotCount = 0;
        return false;
    }
    return true;
}

bool UserProfileStore::writeProfileFile(int entry) {
    const std::string path = profileFilePath(entry);
    if (path.empty()) {
        // No system call has failed at this point, so errno is set by hand to give the caller's
        // notice a reason.
        errno = EINVAL;
        return false;
    }
    if (!ensureSaveFolder()) return false;  // errno is the folder's
    // Ten thousand bytes go into every profile written: each draw gives three, each byte the
    // top of 21 random bits times the 254 values (no value's share is off by more than 1/8256).
    // Two draws a pass keep the loop short.
    constexpr size_t kWhole = kProfileFillerSize / 6 * 6;
    // Rounding down to whole passes and adding one more covers the filler size: 10000 gives 9996 +
    // 6 = 10002 bytes, filled without a partial pass.
    uint8_t filler[kWhole + 6];
    for (size_t i = 0; i < kWhole + 6; i += 6) {
        putFillerBytes(filler + i, filler_.next());
        putFillerBytes(filler + i + 3, filler_.next());
    }
    const std::string bytes = formatProfileFile(block, filler);
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool UserProfileStore::createProfileFile() {
    // The profile goes before the list that names it: a run stopped between the two leaves a
    // pilot the next scan lists, never a list naming a pilot that has no profile.
    if (selectedPilot >= 0 && selectedPilot < std::clamp(pilotCount, 0, kPilotListCapacity)) {
        const PilotListEntry& e = pilotList[selectedPilot];
        setDefaultProfileBlock(block, e.name, e.character);
        if (!writeProfileFile(selectedPilot)) {
            // Both values are taken before removeEntry: errno could be changed by the calls that
            // follow, and the path is built from the name that removeEntry takes away.
            const int error = errno;
            const std::string path = profileFilePath(selectedPilot);
            removeEntry(selectedPilot);
            showSaveFailure(kNewPilotNotSavedLine, error, path);
            return false;
        }
    }
    if (writeProfileList()) return true;
    showSaveFailure(kPilotListNotSavedLine, errno, listFilePath());
    return false;
}

void UserProfileStore::loadProfile() {
    // Writing the list first records the chosen pilot as the current one. If that fails, the block
    // and the hangar's selection keep their old values.
    if (!writeProfileList()) {
        showSaveFailure(kPilotListNotSavedLine, errno, listFilePath());
        return;
    }
    ensureSaveFolder();
    const bool listed = selectedPilot >= 0 && selectedPilot < pilotCount;
    const PilotListEntry* e = listed ? &pilotList[selectedPilot] : nullptr;
    std::string bytes;
    const std::string path = profileFilePath(selectedPilot);
    if (e && !path.empty() && readLeadingBytes(path, kProfileReadSize, bytes) && readProfileBlock(bytes, block)) {
        // The list's name comes from the file name and replaces the one stored inside, so a
        // renamed profile file loads under its new name.
        setName(block.name, sizeof block.name, e->name);
        // What the screens index with stays within their tables.
        block.character = knownCharacter(block.character);
        block.progress = std::clamp(block.progress, 0, kTopSkirmishProgress);
        for (int i = 0; i < 5; ++i)
            if (block.parts[i] < 0 || block.parts[i] > kLastPartIndex[i]) block.parts[i] = 0;
        for (int32_t& id : block.loadout)
            if (id < -1 || id > kLastItemId) id = -1;
    } else {
        // A listed pilot gets defaults with its own name and character, written over the unusable
        // file. With no pilot selected the block gets nameless defaults and no file is written.
        setDefaultProfileBlock(block, e ? e->name : "", e ? e->character : 0);
        if (e && !writeProfileFile(selectedPilot)) showSaveFailure(kProfileNotSavedLine, errno, path);
    }
    applyProfileSettings();
    // The stage select notes a new stage only for progress made after this load.
    setRememberedSkirmishProgress(block.progress);
}

bool UserProfileStore::saveProfile() {
    if (!writeProfileList()) {
        showSaveFailure(kProfileNotSavedLine, errno, listFilePath());
        return false;
    }
    // The hangar's selection must reach the block before the file is formatted from it.
    storeProfileSettings();
    ensureSaveFolder();
    // Having no pilot selected counts as success; the block is updated in memory and no profile is
    // written.
    if (selectedPilot < 0 || selectedPilot >= pilotCount) return true;
    // storeProfileSettings does not bring back the character, so it is taken from the list entry.
    block.character = pilotList[selectedPilot].character;
    if (writeProfileFile(selectedPilot)) return true;
    showSaveFailure(kProfileNotSavedLine, errno, profileFilePath(selectedPilot));
    return false;
}

void UserProfileStore::applyProfileSettings() {
    // Negative values in the second and third column are raised to 0 in the block itself, so the
    // next save writes the corrected ones.
    for (auto& row : block.paint) {
        if (row[1] < 0.0f) row[1] = 0.0f;
        if (row[2] < 0.0f) row[2] = 0.0f;
    }
    for (int i = 0; i < kHangarPartCount; ++i) savedSelection.parts[i] = block.parts[i];
    for (int i = 0; i < kHangarItemSlots; ++i) savedSelection.items[i] = block.loadout[i];
    // The loadout is one array with the items first and the weapons right behind them;
    // storeProfileSettings must use the same split.
    for (int i = 0; i < kHangarWeaponSlots; ++i) savedSelection.weapons[i] = block.loadout[kHangarItemSlots + i];
    // Both paint arrays need the same size and layout, as they are copied as raw bytes in each
    // direction.
    std::memcpy(savedSelection.paint, block.paint, sizeof savedSelection.paint);
    savedCharacterIndex = block.character;
}

void UserProfileStore::storeProfileSettings() {
    for (int i = 0; i < kHangarPartCount; ++i) block.parts[i] = savedSelection.parts[i];
    for (int i = 0; i < kHangarItemSlots; ++i) block.loadout[i] = savedSelection.items[i];
    for (int i = 0; i < kHangarWeaponSlots; ++i) block.loadout[kHangarItemSlots + i] = savedSelection.weapons[i];
    std::memcpy(block.paint, savedSelection.paint, sizeof block.paint);
}

bool UserProfileStore::deleteProfileFile(int entry) {
    // The path comes from the entry's name, so the file has to be deleted before removeEntry drops
    // the entry. The list itself is not changed here.
    const std::string path = profileFilePath(entry);
    return !path.empty() && platform::removeGameFile(path);
}
