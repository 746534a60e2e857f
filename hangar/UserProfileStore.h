#pragma once
#include <cstdint>
#include <string>

#include "hangar/ProfileFormat.h"

// The pilots kept between runs: the list rebuilt from the save folder at start-up, the list
// file with the profile screen's position and the last pilot used, and the profile block of
// the pilot in use, which the hangar, the stage select and the battle end read and update.
// A write that fails during the player's create, load or save is told in the notice box (what
// was not saved and why); a profile file the scan cannot list is named for the profile screen
// to report.
class UserProfileStore {
public:
    // root: the folder that holds the game's files; empty for the working folder.
    explicit UserProfileStore(std::string root = {});
    void setRoot(std::string root);

    PilotListEntry pilotList[kPilotListCapacity];
    int pilotCount = 0;
    int selectedPilot = 0;  // the pilot the profile screen chose; create, load and save work on it
    int currentPilot = 0;   // the pilot last used; every list write sets it to selectedPilot
    int listScrollTop = 0;
    int listCursorRow = 0;
    char currentPilotName[kCurrentPilotNameSize] = {};
    ProfileBlock block;
    // The first profile file of the last scan that is no good profile (empty, cut short,
    // another version), left on disk; the profile screen reports it once and clears it.
    std::string damagedProfileFile;

    // Start-up: the list from the profile files of the save folder, sorted by name without
    // regard to case; files that are not good profiles stay on disk, unlisted.
    void scanProfiles();
    // The list file's position and current pilot; the pilot is found again by its name.
    void readProfileList();
    // The list file; false (and pilotCount 0) when it cannot be written. The scan form takes
    // the count and writes position and current index 0.
    bool writeProfileList();
    bool writeProfileList(int count);
    // A new pilot's file for the pilot just appended at selectedPilot, then the list. A pilot
    // whose file cannot be written is taken off the list again (it would be gone at the next
    // start). False unless both were written.
    bool createProfileFile();
    // The selected pilot's profile into the block (a missing or bad file is made anew with the
    // defaults), then into the hangar's saved selection.
    void loadProfile();
    // The hangar's saved selection into the block, and the block into the selected pilot's
    // file; false when the list or the file could not be written.
    bool saveProfile();
    // Block and hangar's saved selection, each way.
    void applyProfileSettings();
    void storeProfileSettings();

    // Deletes the file of a listed pilot; false when it is still there.
    bool deleteProfileFile(int entry);
    // Whether the save folder can be entered, making it when it is missing.
    bool ensureSaveFolder();
    // An entry as a cleared one: no name, slot 0, character -1.
    static void clearEntry(PilotListEntry& entry);
    // Takes a listed entry off the list: the entries after it move up and the list position
    // stays on the pilot that took its place, or moves up one from the last entry.
    void removeEntry(int entry);

    // The game paths the store uses, below the root.
    std::string listFilePath() const;
    std::string saveFolderPath() const;
    // Empty when the entry has no name or the name has no file name.
    std::string profileFilePath(int entry) const;

private:
    std::string gamePath(const std::string& path) const;
    // Character index as the loaded character profiles allow: 0 outside them.
    static int32_t knownCharacter(int32_t character);
    // Leading entries that hold a pilot (a count read from a file never goes past them).
    int heldEntries() const;
    int findPilotByName(const char* name) const;
    bool writeList(bool scanForm, int count);
    // False with errno telling why.
    bool writeProfileFile(int entry);

    // Filler bytes for the profile files: 64 random bits a draw (a split-mix sequence from a
    // random seed), cut into three bytes.
    struct FillerDraws {
        uint64_t state;
        uint64_t next() {
            uint64_t z = state += 0x9E3779B97F4A7C15ull;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        }
    };

    std::string root_;
    FillerDraws filler_{};
};

// The game's store, of the working folder.
extern UserProfileStore userProfileStore;
