/*
 * Checks how pilots are kept on disk: the format of a profile file, the scan of the save folder,
 * the list file, and loading and saving with bad data or failing writes. The fixture points a
 * store at a temporary folder; tests write files there, call the store and compare its list, its
 * block, savedSelection and the resulting bytes. A scan builds the list from the profile files, a
 * load copies the selected pilot's block into the hangar selection, and a save writes that
 * selection back. Failures are reported through noticeOpen and noticeText, which are globals like
 * the selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "hangar/HangarInstall.h"
#include "hangar/ProfileFormat.h"
#include "hangar/ProfileScramble.h"
#include "hangar/UserProfileStore.h"
#include "platform/textinput/TextConversion.h"
#include "screens/StageSelect.h"
#include "shell/CharacterProfiles.h"
#include "shell/HangarSelection.h"
#include "shell/ShellHooks.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"
#include "tests/support/DemoTextTable.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorldFiles.h"
#include "world/Console.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string, so a missing file shows up as a wrong size
// or content.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Blocks are compared in their stored form, so padding inside the structure has no influence.
std::string encoded(const ProfileBlock& block) {
    uint8_t bytes[kProfileBlockSize];
    encodeProfileBlock(block, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The block of a profile file's bytes, unscrambled.
std::string unscrambledBlock(const std::string& file, size_t length = kProfileBlockSize) {
    std::string block = file.substr(kProfileBlockOffset, length);
    // The same routine scrambles and unscrambles, working in place on the copy.
    scrambleBytes(reinterpret_cast<uint8_t*>(block.data()), block.size());
    return block;
}

class ProfileStore : public ::testing::Test {
protected:
    // The store gets its folder through setRoot() and not from the working folder, so these tests
    // run without changing directory.
    void SetUp() override {
        initFolders();
        fs::create_directories(dir.file("initdata"));
        fs::create_directories(dir.file("save"));
        store.setRoot(dir.path());
        characterProfileCount = 9;
        resetHangarSelection();
    }

    std::string savePath(const std::string& name) const { return dir.file("save/" + name); }
    std::string listPath() const { return dir.file("initdata/qorvuser.dat"); }

    // A profile file as the store writes it, under any file name.
    static std::string profileBytes(const ProfileBlock& block) {
        uint8_t filler[kProfileFillerSize];
        // Filler with a fixed pattern, 0 to 250 and over again, so that files made here are the
        // same in each run.
        for (size_t i = 0; i < sizeof filler; ++i) filler[i] = static_cast<uint8_t>(i % 251);
        return formatProfileFile(block, filler);
    }
    void writePilotFile(const std::string& fileName, const ProfileBlock& block) {
        writeAll(savePath(fileName), profileBytes(block));
    }
    void writePilotFile(const std::string& fileName, int character = 0) {
        ProfileBlock block;
        // The name in the block differs from the file names used, so a pilot listed correctly must
        // have got its name from the file.
        setDefaultProfileBlock(block, "written", character);
        writePilotFile(fileName, block);
    }
    void writeList(int count, int current, const char* name) {
        // Count and index are written as given, even when they make no sense, and no entries
        // follow the header.
        PilotListHeader header{count, current, 0, 0, {}};
        std::strncpy(header.currentName, name, sizeof header.currentName - 1);
        writeAll(listPath(), formatPilotList(header, nullptr, 0));
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < store.pilotCount; ++i) names.emplace_back(store.pilotList[i].name);
        return names;
    }
    int indexOf(const std::string& name) const {
        for (int i = 0; i < store.pilotCount; ++i)
            if (name == store.pilotList[i].name) return i;
        return -1;
    }
    // Appends a pilot as the profile screen does and makes its file.
    void addPilot(const std::string& name, int character) {
        // The entry is completed past the end of the list, then selected and counted, and
        // createProfileFile() works on the selected entry. Clearing it first matters, since the
        // name is copied without a terminator. The result is not returned; after a failed write
        // the list may be shorter than before.
        PilotListEntry& e = store.pilotList[store.pilotCount];
        UserProfileStore::clearEntry(e);
        std::memcpy(e.name, name.data(), name.size());
        e.character = character;
        store.selectedPilot = store.pilotCount++;
        store.createProfileFile();
    }
    void load(const std::string& name) {
        store.selectedPilot = indexOf(name);
        // A failed assertion leaves just this helper, and the test that called it goes on.
        ASSERT_GE(store.selectedPilot, 0) << name;
        store.loadProfile();
    }

    TempDir dir;
    UserProfileStore store;
};
}  // namespace

// The layout is two runs of 10000 filler bytes, the scrambled block of 940 bytes at 20000, two
// more runs at 20940 and 30940, and the first 4999 bytes of the run again from 40940: 45939 bytes
// in total.
TEST_F(ProfileStore, ANewPilotsFileIsTheBlockBetweenFreshFiller) {
    addPilot("Ace", 3);
    const std::string file = readAll(savePath("Ace.qvs"));
    ASSERT_EQ(file.size(), 45939u);
    const std::string filler = file.substr(0, kProfileFillerSize);
    for (size_t at : {size_t{10000}, size_t{20940}, size_t{30940}})
        EXPECT_EQ(file.substr(at, kProfileFillerSize), filler) << "filler at " << at;
    EXPECT_EQ(file.substr(40940), filler.substr(0, 4999));
    EXPECT_TRUE(std::all_of(filler.begin(), filler.end(), [](char c) { return static_cast<uint8_t>(c) <= 253; }));
    // Ten thousand uniform draws miss one of the 254 values with a chance near 1e-15.
    EXPECT_EQ(std::set<char>(filler.begin(), filler.end()).size(), 254u) << "drawn over every value";

    ProfileBlock expected;
    setDefaultProfileBlock(expected, "Ace", 3);
    const std::string block = unscrambledBlock(file);
    EXPECT_EQ(block, encoded(expected));
    EXPECT_TRUE(profileHeaderMatches(reinterpret_cast<const uint8_t*>(block.data())));
    EXPECT_EQ(loadI32(reinterpret_cast<const uint8_t*>(block.data()) + 764), -1) << "item slot 1 empty";
    EXPECT_FLOAT_EQ(loadF32(reinterpret_cast<const uint8_t*>(block.data()) + 796), 170.0f);
    // Any prefix of the block unscrambles alike.
    for (size_t length : {size_t{128}, size_t{260}})
        EXPECT_EQ(unscrambledBlock(file, length), block.substr(0, length)) << length;

    // The list file follows memory.
    const std::string list = readAll(listPath());
    ASSERT_EQ(list.size(), kPilotListHeaderSize + kPilotListEntrySize);
    PilotListHeader header{};
    ASSERT_TRUE(parsePilotListHeader(list, header));
    EXPECT_EQ(header.count, 1);
    EXPECT_STREQ(header.currentName, "Ace");
    // The name starts 4 bytes into the list entry.
    EXPECT_STREQ(list.c_str() + kPilotListHeaderSize + 4, "Ace");

    store.saveProfile();
    EXPECT_NE(readAll(savePath("Ace.qvs")).substr(0, kProfileFillerSize), filler) << "each write draws anew";
}

TEST_F(ProfileStore, TheScanListsGoodProfilesByNameAndLeavesEveryOtherFileAlone) {
    ProfileBlock oldVersion;
    setDefaultProfileBlock(oldVersion, "Old", 2);
    // Changes four characters inside the header text, so the block is whole but its header no
    // longer matches.
    std::memcpy(oldVersion.header + 39, "0107", 4);
    struct Case {
        std::string file;
        bool listed;
    };
    // The rows are first written as good profiles, so a name that is refused is refused for the
    // name; Old.qvs and Short.qvs are then overwritten with bad content.
    const std::vector<Case> cases = {
        {"Bolt.qvs", true},  // written under another name: listed by its file name
        {"Cap.QVS", true},
        {"alpha.qvs", true},
        {"Old.qvs", false},    // another version
        {"Short.qvs", false},  // ends before its block does
        {std::string(40, 'x') + ".qvs", false},
        {"a:b.qvs", false},
        {"notes.txt", false},
    };
    for (const Case& c : cases) writePilotFile(c.file, 4);
    writePilotFile("Old.qvs", oldVersion);
    writeAll(savePath("Short.qvs"),
             readAll(savePath("Short.qvs")).substr(0, kProfileBlockOffset + kProfileBlockSize - 1));
    writeAll(savePath("Broken.qvs"), "not a profile");

    store.scanProfiles();
    // The order ignores case; by byte value "alpha" would come last.
    EXPECT_EQ(listed(), (std::vector<std::string>{"alpha", "Bolt", "Cap"}));
    for (int i = 0; i < store.pilotCount; ++i) {
        EXPECT_EQ(store.pilotList[i].slot, i);
        EXPECT_EQ(store.pilotList[i].character, 4);
    }
    for (const Case& c : cases) EXPECT_TRUE(fs::exists(savePath(c.file))) << c.file << " is still there";
    EXPECT_TRUE(fs::exists(savePath("Broken.qvs")));
    // Old.qvs and Short.qvs sort after it. The file a:b.qvs would sort before it but is not the
    // one reported.
    EXPECT_EQ(store.damagedProfileFile, "Broken.qvs") << "the first by name of the unlisted profiles, for the report";

    load("Bolt");
    EXPECT_STREQ(store.block.name, "Bolt") << "the block takes the name it is listed under";
    EXPECT_EQ(store.block.character, 4);
}

// The files run from p1000 to p1129 and the list holds 128, so p1127 is the last one listed and
// two remain unlisted.
TEST_F(ProfileStore, TheScanHoldsAtMostAFullList) {
    for (int i = 0; i < 130; ++i) writePilotFile("p" + std::to_string(1000 + i) + ".qvs");
    store.scanProfiles();
    EXPECT_EQ(store.pilotCount, kPilotListCapacity);
    EXPECT_EQ(store.pilotList[127].name, std::string("p1127"));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.file("save"))) files += e.path().extension() == ".qvs";
    EXPECT_EQ(files, 130) << "the files beyond the list are untouched";
    PilotListHeader header{};
    ASSERT_TRUE(parsePilotListHeader(readAll(listPath()), header));
    EXPECT_EQ(header.count, 128);
}

TEST_F(ProfileStore, WithoutASaveFolderTheListFileGoes) {
    writeList(2, 1, "Ace");
    fs::remove_all(dir.file("save"));
    store.scanProfiles();
    EXPECT_EQ(store.pilotCount, 0);
    EXPECT_FALSE(fs::exists(listPath()));
    EXPECT_FALSE(fs::exists(dir.file("save"))) << "the scan makes no folder";
}

TEST_F(ProfileStore, TheCurrentPilotIsFoundAgainByItsExactName) {
    for (const char* name : {"Ace", "Bolt", "Cap"}) writePilotFile(std::string(name) + ".qvs");
    struct Case {
        int count, current;
        const char* name;
        int expected;
    };
    // "bolt" is not "Bolt", so the stored index 2 is used. "Gone" falls back to index 1 when that
    // is within the list and to 0 when the index is 99. "Cap" is found by name in spite of the bad
    // index, and a count of -4 gives an empty list.
    for (const Case& c : {Case{3, 0, "Bolt", 1}, Case{3, 2, "bolt", 2}, Case{3, 1, "Gone", 1},
                          Case{1000, 99, "Gone", 0}, Case{1000, 99, "Cap", 2}, Case{-4, 1, "Ace", 0}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.count) + " " + std::to_string(c.current));
        // At start-up only the name counts: the scan writes the list with index 0.
        writeList(c.count, c.current, c.name);
        store.scanProfiles();
        EXPECT_EQ(store.pilotCount, 3);
        const int byName = indexOf(c.name);
        EXPECT_EQ(store.currentPilot, byName >= 0 ? byName : 0);
        // A later read trusts the file's count and index no further than the list.
        writeList(c.count, c.current, c.name);
        store.readProfileList();
        EXPECT_EQ(store.pilotCount, c.count < 0 ? 0 : 3);
        EXPECT_EQ(store.currentPilot, c.expected);
    }
    fs::remove(listPath());
    store.scanProfiles();
    EXPECT_EQ(listed().size(), 3u) << "a lost list file loses only the current pilot";
    EXPECT_EQ(store.currentPilot, 0);
}

// Loading turns negative paint into 0 in both the selection and the block, and the next save
// carries the 0 into the file. The neighbouring value of 170 shows that other paint is left alone.
TEST_F(ProfileStore, NegativePaintIsAppliedAndSavedAsZero) {
    ProfileBlock block;
    setDefaultProfileBlock(block, "Ace", 1);
    block.paint[2][1] = -0.5f;
    block.paint[3][2] = -2.0f;
    writePilotFile("Ace.qvs", block);
    store.scanProfiles();
    load("Ace");
    EXPECT_EQ(savedSelection.paint[2][1], 0.0f);
    EXPECT_EQ(savedSelection.paint[3][2], 0.0f);
    EXPECT_EQ(store.block.paint[2][1], 0.0f) << "in the block as well";
    EXPECT_FLOAT_EQ(savedSelection.paint[2][0], 170.0f);
    EXPECT_EQ(savedSelection.items[1], 17);
    EXPECT_EQ(savedSelection.weapons[2], 8);

    store.saveProfile();
    ProfileBlock back;
    ASSERT_TRUE(readProfileBlock(readAll(savePath("Ace.qvs")), back));
    EXPECT_EQ(back.paint[2][1], 0.0f);
    EXPECT_EQ(back.paint[3][2], 0.0f);
}

TEST_F(ProfileStore, SavingStoresTheHangarsSelectionAndTheListedCharacter) {
    addPilot("Ace", 5);
    store.loadProfile();
    const HangarSelection chosen{{1, 2, 3, 4, 5}, {13, 28}, {0, 2, -1, 11}, {}};
    savedSelection = chosen;
    savedSelection.paint[4][3] = 33.0f;
    // Set to something other than the listed character on purpose: the save must take 5 from the
    // list entry and ignore the 7 in the block, while the progress does come from the block.
    store.block.character = 7;
    store.block.progress = 4;
    store.saveProfile();

    // Clears the selection so that the values checked below can come only from the file.
    resetHangarSelection();
    store.scanProfiles();
    load("Ace");
    EXPECT_EQ(store.block.character, 5);
    EXPECT_EQ(store.block.progress, 4);
    EXPECT_EQ(std::vector<int>(savedSelection.parts, savedSelection.parts + 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(savedSelection.items[1], 28);
    EXPECT_EQ(savedSelection.weapons[3], 11);
    EXPECT_EQ(savedSelection.paint[4][3], 33.0f);
}

TEST_F(ProfileStore, ALoadMakesAMissingOrBadFileAnewAndBoundsWhatItReads) {
    addPilot("Ace", 2);
    addPilot("Bolt", 6);

    fs::remove(savePath("Ace.qvs"));
    load("Ace");
    EXPECT_EQ(readAll(savePath("Ace.qvs")).size(), kProfileFileSize) << "a removed file comes back";
    writeAll(savePath("Ace.qvs"), std::string(30000, 'z'));
    // The new file is built from the list entry, so the pilot keeps its name and character 2 while
    // the rest returns to the defaults.
    load("Ace");
    ProfileBlock expected;
    setDefaultProfileBlock(expected, "Ace", 2);
    EXPECT_EQ(encoded(store.block), encoded(expected));
    EXPECT_EQ(unscrambledBlock(readAll(savePath("Ace.qvs"))), encoded(expected)) << "a bad file is replaced";

    ProfileBlock hostile;
    // Each bad value has its own substitute: character 50 becomes 0, progress 99 becomes 16, and
    // bad parts become part 0. Bad loadout slots become -1, which leaves them empty; loadout[0] is
    // the first item and loadout[2] the first weapon.
    setDefaultProfileBlock(hostile, "Bolt", 50);
    hostile.progress = 99;
    hostile.parts[1] = 500;
    hostile.parts[3] = -2;
    hostile.loadout[2] = 77;
    hostile.loadout[0] = -9;
    writePilotFile("Bolt.qvs", hostile);
    // Set beforehand so that the load is seen to clear it.
    stageSelect.newStageNotice = 1;
    load("Bolt");
    EXPECT_EQ(store.block.character, 0);
    EXPECT_EQ(store.block.progress, 16);
    EXPECT_EQ(stageSelect.rememberedProgress, 16) << "the stage select notes no stage as new for it";
    EXPECT_EQ(stageSelect.newStageNotice, 0);
    EXPECT_EQ(savedSelection.parts[1], 0);
    EXPECT_EQ(savedSelection.parts[3], 0);
    EXPECT_EQ(savedSelection.weapons[0], -1);
    EXPECT_EQ(savedSelection.items[0], -1);
    hostile.progress = -3;
    writePilotFile("Bolt.qvs", hostile);
    load("Bolt");
    EXPECT_EQ(store.block.progress, 0);
    store.scanProfiles();
    EXPECT_EQ(store.pilotList[indexOf("Bolt")].character, 0) << "a character outside the profiles reads 0";
}

// Three syllables take two bytes each in the game's text, hence 6, while the file name on disk is
// UTF-8. The scan has to convert it back to the same 6 bytes.
TEST_F(ProfileStore, AKoreanNameIsAUtf8FileName) {
    const std::string name = platform::utf8ToGameText("파일럿");
    ASSERT_EQ(name.size(), 6u);
    addPilot(name, 1);
    EXPECT_TRUE(fs::exists(savePath("파일럿.qvs")));
    store.scanProfiles();
    EXPECT_EQ(listed(), std::vector<std::string>{name});
}

TEST_F(ProfileStore, AListFileThatCannotBeWrittenEmptiesTheListAndStopsTheLoad) {
    DemoTextTable texts;
    addPilot("Ace", 1);
    // A marker: the load writes the list first and stops when that fails, so this value must
    // survive.
    store.block.progress = 9;
    fs::remove_all(dir.file("initdata"));
    noticeOpen = 0;
    store.loadProfile();
    EXPECT_EQ(store.pilotCount, 0);
    EXPECT_EQ(store.block.progress, 9) << "nothing was loaded";
    EXPECT_EQ(noticeOpen, 1);
    EXPECT_STREQ(noticeText, "Pilot list not saved: write error");
    noticeOpen = 0;
}

// A creation stopped after its first write (here: the list cannot be written) has made the
// pilot's profile, which the next start's scan lists: the new pilot is never lost.
TEST_F(ProfileStore, APilotWhoseListWriteFailsIsListedAtTheNextStart) {
    addPilot("Ace", 2);
    fs::remove_all(dir.file("initdata"));
    addPilot("Bee", 4);
    EXPECT_EQ(store.pilotCount, 0) << "the list could not be written";
    ASSERT_TRUE(fs::exists(savePath("Bee.qvs")));
    fs::create_directories(dir.file("initdata"));
    // A second store on the same folder stands for the next start of the program; it knows just
    // what is on disk.
    UserProfileStore next(dir.path());
    next.scanProfiles();
    ASSERT_EQ(next.pilotCount, 2);
    EXPECT_STREQ(next.pilotList[1].name, "Bee");
    EXPECT_EQ(next.pilotList[1].character, 4);
}

// A pilot whose profile cannot be written would be gone at the next start: it is not listed
// now either, the list file stays as it was, and the notice says what and why.
TEST_F(ProfileStore, ANewPilotWhoseProfileCannotBeWrittenIsNotListed) {
    DemoTextTable texts;
    const struct {
        const char* what;
        bool saveFolderIsAFile;  // else the disk is full
        const char* notice;
    } cases[] = {
        {"a full disk", false, "New pilot not saved: disk full"},
        {"no save folder can be made", true, "New pilot not saved: write error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases start from an empty save folder and a fresh scan, so neither sees what the
        // other left.
        fs::remove_all(dir.file("save"));
        fs::create_directories(dir.file("save"));
        store.scanProfiles();
        addPilot("Ace", 1);
        ASSERT_EQ(listed(), std::vector<std::string>{"Ace"});
        const std::string listBefore = readAll(listPath());
        const std::string aceBefore = readAll(savePath("Ace.qvs"));
        if (c.saveFolderIsAFile) {
            // Moves the folder aside with Ace's profile in it and puts a plain file in its place,
            // so the folder can neither be used nor created. It is moved back below, before the
            // files are compared.
            fs::rename(dir.file("save"), dir.file("kept"));
            writeAll(dir.file("save"), "not a folder");
        }

        PilotListEntry& e = store.pilotList[store.pilotCount];
        UserProfileStore::clearEntry(e);
        std::strcpy(e.name, "Bee");
        e.character = 4;
        // Done by hand instead of with addPilot() because the cursor row has to move too and the
        // result of the creation is needed. Before the call, selection and row are 1 and the count
        // is 2.
        store.listCursorRow = store.selectedPilot = store.pilotCount++;
        noticeOpen = 0;
        bool created = true;
        {
            FileSizeLimit full(8 * 1024);
            created = store.createProfileFile();
        }
        EXPECT_FALSE(created);
        EXPECT_EQ(listed(), std::vector<std::string>{"Ace"});
        EXPECT_EQ(store.pilotList[1].character, -1) << "the entry is cleared";
        EXPECT_EQ(store.selectedPilot, 0);
        // Scroll position plus cursor row must still give the selection after the failed pilot is
        // taken out, or the list would highlight a different row.
        EXPECT_EQ(store.listScrollTop + store.listCursorRow, store.selectedPilot);
        EXPECT_EQ(noticeOpen, 1);
        EXPECT_STREQ(noticeText, c.notice);
        EXPECT_EQ(readAll(listPath()), listBefore) << "no list names the pilot";

        if (c.saveFolderIsAFile) {
            fs::remove(dir.file("save"));
            fs::rename(dir.file("kept"), dir.file("save"));
        }
        // The whole folder is listed, so a temporary or partly written file left by the failed
        // attempt would show up here.
        std::vector<std::string> files;
        for (const auto& f : fs::directory_iterator(dir.file("save"))) files.push_back(f.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"Ace.qvs"}) << "nothing half made is left";
        EXPECT_EQ(readAll(savePath("Ace.qvs")), aceBefore);
        UserProfileStore next(dir.path());
        next.scanProfiles();
        EXPECT_EQ(next.pilotCount, 1);
    }
    noticeOpen = 0;
}

// A save that cannot be written leaves the profile as it was on disk, and says why.
TEST_F(ProfileStore, AProfileSaveThatDoesNotFitKeepsTheOldFile) {
    DemoTextTable texts;
    addPilot("Ace", 1);
    load("Ace");
    const std::string before = readAll(savePath("Ace.qvs"));
    // Makes the profile to be saved differ from the one on disk, so an overwritten file could not
    // pass as unchanged.
    savedSelection.parts[0] = 3;
    noticeOpen = 0;
    bool saved = true;
    {
        FileSizeLimit full(8 * 1024);
        saved = store.saveProfile();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(savePath("Ace.qvs")), before);
    EXPECT_EQ(noticeOpen, 1);
    EXPECT_STREQ(noticeText, "Profile not saved: disk full");
    noticeOpen = 0;
    // Room again: the same save goes through.
    EXPECT_TRUE(store.saveProfile());
    EXPECT_EQ(noticeOpen, 0);
    ProfileBlock stored;
    ASSERT_TRUE(readProfileBlock(readAll(savePath("Ace.qvs")), stored));
    EXPECT_EQ(stored.parts[0], 3);
}

TEST_F(ProfileStore, HooksReachTheStoreAndTheSelection) {
    // The hooks are a global that installHangar() changes, so a copy is put back at the end. This
    // test uses the global userProfileStore, which the hooks refer to, and not the fixture's
    // store.
    ShellHooks saved = shellHooks;
    installHangar();
    userProfileStore.block.progress = 15;
    EXPECT_EQ(askHook(shellHooks.skirmishProgress), 15);
    callHook(shellHooks.setSkirmishProgress, 16);
    EXPECT_EQ(userProfileStore.block.progress, 16);
    savedSelection.parts[2] = 9;
    callHook(shellHooks.resetHangarSelection);
    EXPECT_EQ(savedSelection.parts[2], 0);
    EXPECT_EQ(savedSelection.weapons[0], 0);
    EXPECT_EQ(savedSelection.weapons[1], -1);
    EXPECT_EQ(savedSelection.items[0], -1);
    EXPECT_EQ(savedSelection.paint[0][1], 1.0f);
    EXPECT_EQ(savedSelection.paint[4][4], 1.0f);
    EXPECT_EQ(savedSelection.paint[5][1], 0.0f) << "the whole-mech row is all 0";

    // A skirmish stage names the player after the pilot in use.
    ScopedChdir cd(dir.path());
    // The empty world files are put in the working folder before the Console is made.
    writeEmptyWorldDatabases(dir.path());
    auto game = std::make_unique<Console>();
    console = game.get();
    std::strcpy(userProfileStore.block.name, "Ace");
    callHook(shellHooks.setGameNameFromPilot);
    EXPECT_STREQ(console->localPlayerName, "Ace");
    // The global does not own the Console; game does and frees it at the end of the test, so the
    // pointer is cleared first. That also sets up the call below.
    console = nullptr;
    callHook(shellHooks.setGameNameFromPilot);  // without a Console nothing happens
    shellHooks = saved;
}
