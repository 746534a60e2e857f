// Recording a battle into an auto-play file: names, numbering, the header, the records, and
// what ends a recording.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/AutoPlayName.h"
#include "battle/BattleMessage.h"
#include "battle/HudPieces.h"
#include "shell/ScreenState.h"
#include "tests/support/DemoTextTable.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/unit/battle/BattleLogicFixture.h"
#include "world/ConsoleFiles.h"

namespace fs = std::filesystem;

namespace {

// Records battles through the console into a temporary folder, then reads the files back with the
// game's own header and record readers. A recording goes through startRecordingBy, which writes
// the header, then appendAutoPlayRecordBy for each message, then stopRecording; the tests read a
// file after the recording has ended, since that is when it is complete on disk. Failures are
// provoked with a file size limit that lasts for one scope, and are checked on the console's
// state, its message log and the folder's contents.
struct ReadBack {
    bool opened = false;
    AutoPlayHeaderRead headerRead = AutoPlayHeaderRead::truncated;
    AutoPlayHeader header{};
    std::vector<AutoPlayRecord> records;
};

// A missing file comes back with opened false and no records. The loop ends at the first record
// that cannot be read whole, so a cut-off tail is not counted. Records are tried even after a bad
// header, which is why callers check headerRead too.
ReadBack readBack(const std::string& path) {
    ReadBack out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    out.opened = true;
    out.headerRead = readAutoPlayHeaderFrom(f, out.header);
    AutoPlayRecord r;
    while (readAutoPlayRecordFrom(f, r)) out.records.push_back(r);
    std::fclose(f);
    return out;
}

// Sorted because a directory is listed in no fixed order. The error code keeps a missing folder
// from throwing: it gives an empty list, the same as an empty folder.
std::vector<std::string> folderNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it)
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReplayRecording : public BattleLogic {
protected:
    // The buffer has the full message size whatever length says, so a test can claim a wrong
    // length. Bytes after the type are zero.
    void append(int slot, int length, uint8_t type) {
        uint8_t message[kBattleMessageSize]{};
        message[0] = type;
        console->appendAutoPlayRecordBy(slot, length, message);
    }
    std::string autoPlay(const std::string& name) { return dir.file("AutoPlay/" + name); }
};

// Sixteen bytes is the longest name taken and seventeen is refused. Bytes above 0x7f pass, as in
// the last row, but DEL and the tab do not.
TEST(RecordName, OnlyPlainFileNamesAreAccepted) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"duel", true},          {"a", true},          {"16bytesxxxxxxxxx", true},
        {"17bytesxxxxxxxxxx", false}, {"", false},     {"../x", false},
        {"a/b", false},          {"a\\b", false},      {".hidden", false},
        {"tab\there", false},    {"del\x7f", false},   {"\xb0\xa1\xb0\xa1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isAcceptableRecordName(c.name), c.ok) << c.name;
    EXPECT_FALSE(isAcceptableRecordName(nullptr));
}

TEST_F(ReplayRecording, TheHeaderCarriesTheSettingsAndThePlayedGameType) {
    startPlay(1, 3);
    gameSettings.map = 5;
    gameSettings.gameType = 0;  // the map cycle changed the stage's type
    gameSettings.fragLimit = 20;
    gameSettings.timeLimit = 10;
    gameSettings.useCustomMaps = 1;
    std::snprintf(gameSettings.title, sizeof gameSettings.title, "Friday");
    const int savedOrigin = GameOrigin;
    GameOrigin = 1;
    console->startRecordingBy("duel");
    // Restored before the recording stops, so the 1 read back below is the value in force at the
    // start.
    GameOrigin = savedOrigin;
    ASSERT_TRUE(console->isRecording);
    EXPECT_STREQ(console->recordName, "duel");
    EXPECT_EQ(console->autoPlayClock, 0.0f);
    console->stopRecording();

    const ReadBack file = readBack(autoPlay("duel.ape"));
    ASSERT_TRUE(file.opened);
    ASSERT_EQ(file.headerRead, AutoPlayHeaderRead::ok);
    EXPECT_EQ(file.header.origin, 1);
    EXPECT_EQ(file.header.map, 5);
    EXPECT_STREQ(file.header.title, "Friday");
    EXPECT_EQ(file.header.useCustomMaps, 1);
    // The 3 was given to startPlay; the setting's 0 must not reach the file.
    EXPECT_EQ(file.header.gameType, 3);
    EXPECT_EQ(file.header.fragLimit, 20);
    EXPECT_EQ(file.header.timeLimit, 10);
    EXPECT_TRUE(file.records.empty());
    EXPECT_EQ(fs::file_size(autoPlay("duel.ape")), static_cast<uintmax_t>(kAutoPlayHeaderSize));
    // Nothing left behind but the recording.
    EXPECT_EQ(folderNames(dir.file("AutoPlay")), (std::vector<std::string>{"duel.ape"}));
}

TEST_F(ReplayRecording, OnlyWholeMessagesAreRecordedWithClockAndSlot) {
    startPlay(1);
    console->startRecordingBy("r");
    ASSERT_TRUE(console->isRecording);
    console->autoPlayClock = 1.25f;
    append(3, kBattleMessageSize, BMSG_CHAT);
    // One byte short and one byte over are both dropped without ending the recording: four calls
    // leave two records.
    append(3, kBattleMessageSize - 1, BMSG_CHAT);
    append(3, kBattleMessageSize + 1, BMSG_CHAT);
    console->autoPlayClock = 2.5f;
    append(0, kBattleMessageSize, BMSG_STATUS);
    console->stopRecording();

    const ReadBack file = readBack(autoPlay("r.ape"));
    ASSERT_EQ(file.records.size(), 2u);
    // 1.25 and 2.5 are exact in binary, so plain equality holds after the trip through the file.
    EXPECT_EQ(file.records[0].clock, 1.25f);
    EXPECT_EQ(file.records[0].slot, 3);
    EXPECT_EQ(file.records[0].length, kBattleMessageSize);
    EXPECT_EQ(file.records[0].message[0], BMSG_CHAT);
    EXPECT_EQ(file.records[1].clock, 2.5f);
    EXPECT_EQ(file.records[1].slot, 0);
    EXPECT_EQ(file.records[1].message[0], BMSG_STATUS);
}

TEST_F(ReplayRecording, ASecondStartClosesTheFirstFileWhichStaysWhole) {
    startPlay(1);
    console->startRecordingBy("first");
    append(0, kBattleMessageSize, BMSG_CHAT);
    // No stop comes before this: the second start has to close the first file itself.
    console->startRecordingBy("second");
    ASSERT_TRUE(console->isRecording);
    EXPECT_STREQ(console->recordName, "second");
    append(0, kBattleMessageSize, BMSG_STATUS);
    append(0, kBattleMessageSize, BMSG_STATUS);
    console->stopRecording();
    EXPECT_FALSE(console->isRecording);

    const ReadBack first = readBack(autoPlay("first.ape"));
    EXPECT_EQ(first.headerRead, AutoPlayHeaderRead::ok);
    EXPECT_EQ(first.records.size(), 1u);
    EXPECT_EQ(readBack(autoPlay("second.ape")).records.size(), 2u);
    // Header plus one record: the two status messages went to the second file and nothing trails
    // the first.
    EXPECT_EQ(fs::file_size(autoPlay("first.ape")), static_cast<uintmax_t>(kAutoPlayHeaderSize + kAutoPlayRecordSize));
}

TEST_F(ReplayRecording, WithoutANameTheNextFreeNumberIsTaken) {
    startPlay(1);
    fs::create_directories(dir.file("AutoPlay"));
    // Each stream is a temporary that closes at the end of its statement, so both files are on
    // disk, four bytes long, before the number is searched. With 000 and 001 taken, 002 is next.
    for (const char* taken : {"AutoPlay000.ape", "AutoPlay001.ape"}) std::ofstream(autoPlay(taken)) << "keep";
    console->startRecordingBy(nullptr);
    ASSERT_TRUE(console->isRecording);
    EXPECT_STREQ(console->recordName, "AutoPlay002");
    console->stopRecording();
    EXPECT_EQ(readBack(autoPlay("AutoPlay002.ape")).headerRead, AutoPlayHeaderRead::ok);
    // The taken files are untouched.
    EXPECT_EQ(fs::file_size(autoPlay("AutoPlay000.ape")), 4u);
    EXPECT_EQ(fs::file_size(autoPlay("AutoPlay001.ape")), 4u);
}

TEST_F(ReplayRecording, AnExistingFolderIsFoundInAnyCase) {
    startPlay(1);
    fs::create_directories(dir.file("autoplay"));
    console->startRecordingBy("x");
    console->stopRecording();
    EXPECT_TRUE(fs::exists(dir.file("autoplay/x.ape")));
    // Meaningful where the file system tells case apart; otherwise this path would name the folder
    // made above.
    EXPECT_FALSE(fs::exists(dir.file("AutoPlay")));
}

TEST_F(ReplayRecording, AnUnusableNameCreatesNothing) {
    startPlay(1);
    // The last name is seventeen digits, one more than a name may have.
    for (const char* name : {"../x", "a/b", ".x", "12345678901234567"}) {
        console->startRecordingBy(name);
        EXPECT_FALSE(console->isRecording) << name;
    }
    // Where "../x" would have landed, one level above the recording folder.
    EXPECT_FALSE(fs::exists(dir.file("x.ape")));
    EXPECT_TRUE(folderNames(dir.file("AutoPlay")).empty());
}

TEST_F(ReplayRecording, StartingAsksEveryoneForTheirSetUp) {
    startPlay(1);
    // Put at the end, as if the emblem had been sent in full, so the return to 0 shows that
    // sending starts over.
    console->stage.actorType[0].emblemSendPosition = ActorType::kEmblemPixelCount;
    console->statusRequests[0] = StatusRequest{};
    console->startRecordingBy("s");
    EXPECT_TRUE(console->statusRequests[0].sendEntry);
    EXPECT_TRUE(console->statusRequests[0].sendStatus);
    EXPECT_EQ(console->stage.actorType[0].emblemSendPosition, 0);
    console->stopRecording();
}

// A disk that fills up stops the recording: its sign goes, the message log says why, and what
// was written plays back up to the record that did not fit.
TEST_F(ReplayRecording, AFullDiskStopsTheRecordingAndSaysWhy) {
    DemoTextTable texts;
    startPlay(1);
    console->startRecordingBy("full");
    ASSERT_TRUE(console->isRecording);
    ASSERT_NE(hudPiecesOf(*console) & HUD_RECORDING_SIGN, 0u);
    int appended = 0;
    {
        // Room for ten records and a part of the eleventh.
        FileSizeLimit full(kAutoPlayHeaderSize + 10 * kAutoPlayRecordSize + 30);
        // The failing call is counted too: ten records fit and the eleventh stops the recording,
        // so appended ends at 11. The bound of 100 ends the loop if the stop never comes.
        for (; appended < 100 && console->isRecording; ++appended) {
            console->autoPlayClock = 0.25f * static_cast<float>(appended);
            append(1, kBattleMessageSize, BMSG_CHAT);
        }
    }
    EXPECT_EQ(appended, 11);
    EXPECT_FALSE(console->isRecording);
    EXPECT_EQ(console->autoPlayFile, nullptr);
    EXPECT_EQ(hudPiecesOf(*console) & HUD_RECORDING_SIGN, 0u) << "the sign goes with the recording";
    // With a count of 0 the index below would be negative, so the test must end here.
    ASSERT_GT(console->messageWriteCount, 0);
    // The log is a ring and the count keeps growing; the newest line sits at the count less one,
    // wrapped.
    const MessageLine& told = console->messageLog[(console->messageWriteCount - 1) % Console::kMessageLineCount];
    EXPECT_STREQ(told.text, "Recording stopped: disk full");
    EXPECT_GT(console->messageBoxTimer, 0.0f) << "the log is shown";

    const ReadBack file = readBack(autoPlay("full.ape"));
    EXPECT_EQ(file.headerRead, AutoPlayHeaderRead::ok);
    ASSERT_EQ(file.records.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(file.records[i].clock, 0.25f * static_cast<float>(i)) << i;
    const uintmax_t size = fs::file_size(autoPlay("full.ape"));
    // The size limit ended with its scope, so there is room again: the stopped recording, not the
    // disk, keeps this message out.
    append(1, kBattleMessageSize, BMSG_CHAT);
    EXPECT_EQ(fs::file_size(autoPlay("full.ape")), size) << "nothing is written after the stop";
}

// A recording that cannot be made is told as well, and leaves no file behind.
TEST_F(ReplayRecording, ARecordingThatCannotBeMadeSaysWhyAndLeavesNoFile) {
    DemoTextTable texts;
    const struct {
        const char* what;
        const char* name;
        bool folderIsAFile;  // else the disk is full
        const char* told;
    } cases[] = {
        {"a named recording on a full disk", "named", false, "Recording stopped: disk full"},
        {"a numbered one on a full disk", nullptr, false, "Recording stopped: disk full"},
        {"no folder can be made", "named", true, "Recording stopped: write error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before left, be it a folder or a plain file.
        fs::remove_all(dir.file("AutoPlay"));
        if (c.folderIsAFile)
            std::ofstream(dir.file("AutoPlay")) << "not a folder";
        else
            fs::create_directories(dir.file("AutoPlay"));
        startPlay(1);
        // Taken after startPlay, so the one added line must come from the attempt to record.
        const int before = console->messageWriteCount;
        {
            // Sixteen bytes cannot hold the header, so the failure falls inside startRecordingBy,
            // before any message.
            FileSizeLimit full(16);
            console->startRecordingBy(c.name);
        }
        EXPECT_FALSE(console->isRecording);
        EXPECT_EQ(console->autoPlayFile, nullptr);
        ASSERT_EQ(console->messageWriteCount, before + 1);
        // The count before the attempt is the index of the line written next, hence no minus one
        // here.
        EXPECT_STREQ(console->messageLog[before % Console::kMessageLineCount].text, c.told);
        if (!c.folderIsAFile) {
            EXPECT_TRUE(folderNames(dir.file("AutoPlay")).empty());
        }
    }
    // The last row leaves AutoPlay as a plain file, which has to go by remove.
    fs::remove(dir.file("AutoPlay"));
}

TEST_F(ReplayRecording, LeavingTheGameStopsTheRecording) {
    startPlay(1);
    console->startRecordingBy("leave");
    ASSERT_TRUE(console->isRecording);
    console->gameEnded = 1;
    // With the timer already at zero, one frame is enough to leave the game.
    console->leaveTimer = 0.0f;
    frame();
    EXPECT_FALSE(console->isRecording);
    EXPECT_EQ(readBack(autoPlay("leave.ape")).headerRead, AutoPlayHeaderRead::ok);
}

}  // namespace
