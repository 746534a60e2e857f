// Replay playback: the records applied by the replay clock, the end of a file, slow motion, the
// viewer's choices of player and overlay, and damaged files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "battle/BattleInstall.h"
#include "battle/BattleMessage.h"
#include "platform/base/Counter.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "tests/unit/battle/BattleLogicFixture.h"
#include "world/ConsoleFiles.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"

namespace fs = std::filesystem;

namespace {
constexpr float kStep = 0.0625f;  // the frame time of every test, exact in binary

// The whole message array is copied whatever length says, so a test can store a false length, such
// as 1000, over an intact message.
AutoPlayRecord recordOf(float clock, int slot, const BattleMessage& m, int length = kBattleMessageSize) {
    AutoPlayRecord r{};
    r.clock = clock;
    r.slot = slot;
    r.length = length;
    std::memcpy(r.message, m.bytes, sizeof r.message);
    return r;
}

// A player's set-up and its mech at a point: what a replay holds of each player.
std::vector<AutoPlayRecord> playerAt(int slot, float clock, float x, int team) {
    BattleMessage m;
    PlayerEntryFields e;
    std::snprintf(e.name, sizeof e.name, "P%d", slot);
    e.character = 1;
    // Team -1 makes the player a spectator; the narrow signed field keeps that sign.
    e.team = static_cast<int8_t>(team);
    e.level = 3;
    e.slot = static_cast<uint8_t>(slot);
    for (uint8_t& p : e.part) p = 1;
    writePlayerEntry(e, m);
    // recordOf copies the bytes, so m can be written again for the mech below. Both records bear
    // the same clock, and their order puts the set-up before the mech that needs it.
    std::vector<AutoPlayRecord> out{recordOf(clock, slot, m)};
    ActorStateFields s;
    s.actor = static_cast<uint8_t>(slot);
    s.isAlive = 1;
    s.x = positionField(x);
    s.hitWeapon = kHitWithoutWeapon;
    writeActorState(s, m);
    out.push_back(recordOf(clock, slot, m));
    return out;
}

// A chat line of a player: a record whose effect shows in the message log.
AutoPlayRecord chatAt(float clock, int slot) {
    BattleMessage m;
    EventFields e;
    e.slot = static_cast<uint8_t>(slot);
    e.team = -1;
    // The clock in the text tells the lines apart: 0.5 gives "line at 0.50".
    std::snprintf(e.text, sizeof e.text, "line at %.2f", clock);
    writeEvent(BMSG_CHAT, e, m);
    return recordOf(clock, slot, m);
}
}  // namespace

// Writes real replay files into a scratch AutoPlay directory, lists them in the console and runs
// playback frame by frame on a counter the fixture controls. The mode a frame returns steers the
// tests: 4 goes on playing, 1 asks for a file to be loaded and 0 leaves the replay.
class Playback : public BattleLogic {
protected:
    void SetUp() override {
        BattleLogic::SetUp();
        installBattle();
        // The counter runs at 1000000 ticks a second and moves on by 62500 at each reading, which
        // is 0.0625 s, the same as kStep. Reading it more than once in a frame would lengthen that
        // frame.
        platform::setCounterSource({[] { return uint64_t{1000000}; }, [this](uint64_t& v) {
                                        v = (ticks += 62500);
                                        return true;
                                    }});
        // Looping is on and shuffling off unless a test says otherwise.
        isLooping = 1;
        isRandomOrder = 0;
        // Leaving a replay clears this flag, so it has to start at 1 for the change to show.
        launchWarpActive = 1;
        fs::create_directories(dir.file("AutoPlay"));
    }
    void TearDown() override {
        // The counter source captures this fixture, so it is dropped before the fixture goes away.
        platform::setCounterSource({});
        BattleLogic::TearDown();
    }

    static AutoPlayHeader header(int map = 0) {
        AutoPlayHeader h{};
        // Loading stops with a termination message on another version, so a test that wants this
        // overwrites the field.
        h.version = kAutoPlayVersion;
        h.map = map;
        std::snprintf(h.title, sizeof h.title, "Test replay");
        h.fragLimit = 20;
        h.timeLimit = 10;
        return h;
    }
    // Puts the header first, then the records in the order given, then tail as raw bytes, which
    // lets a test end the file in the middle of a record. A failed assertion here returns from
    // this helper only, not from the calling test.
    void writeReplay(const std::string& name, const std::vector<AutoPlayRecord>& records,
                     const AutoPlayHeader& h = header(), const std::string& tail = "") {
        FILE* f = std::fopen(dir.file("AutoPlay/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(writeAutoPlayHeader(h, f));
        for (const AutoPlayRecord& r : records) ASSERT_TRUE(writeAutoPlayRecord(r, f));
        std::fwrite(tail.data(), 1, tail.size(), f);
        // Closing writes out what is still buffered, so the file is whole before playback opens
        // it.
        std::fclose(f);
    }
    // A replay of the listed files, the first opened as the loading process opens it, in mode 4.
    void play(const std::vector<const char*>& names) {
        Console& c = *console;
        // Kind 3 is a replay; a battle is kind 0.
        c.startPlayBy(0, 3);
        // The list is emptied first, so that it holds just the given names and openAutoPlayFile
        // below finds the first of them.
        c.autoPlayCount = 0;
        for (const char* name : names) std::snprintf(c.autoPlayList[c.autoPlayCount++], 64, "%s", name);
        c.openAutoPlayFile();
        c.isStageLoaded = 1;
        // Setting mode 4 by hand skips the loading passes, which is why the stage is marked as
        // loaded above.
        c.mode = 4;
        c.modeFrameCount = 0;
        // The stored frame times are filled with the test's step, so the first frames do not see
        // times left from elsewhere.
        for (float& d : c.frameTimeRing) d = kStep;
    }
    int step() { return console->processAutoPlayMode(); }
    // Frames while playback goes on; the frames played and the mode of the last.
    int framesUntilLeft(int limit, int& last) {
        // The frame that leaves is not counted, so a replay left at once gives 0. If the limit is
        // reached first, last is still 4.
        int n = 0;
        last = 4;
        while (n < limit && (last = step()) == 4) ++n;
        return n;
    }
    void click() { leftClick = 1; }

    // Time of the fake counter in microseconds; it goes on rising from one replay to the next
    // within a test.
    uint64_t ticks = 0;
};

TEST_F(Playback, RecordsApplyByTheReplayClockAndTheFirstPastItInTheSameFrame) {
    // Records are applied until one lies past the replay clock, and that one is applied too. The
    // first frame therefore takes 0 and 0.5 and leaves 1.0 waiting.
    writeReplay("a.ape", {chatAt(0.0f, 1), chatAt(0.5f, 1), chatAt(1.0f, 1), chatAt(3.0f, 1)});
    play({"a.ape"});
    ASSERT_EQ(step(), 4);
    EXPECT_EQ(console->messageWriteCount, 2) << "the record at 0 and the first past the clock";
    EXPECT_FLOAT_EQ(console->autoPlayClock, 0.5f);
    // With the first frame these make nine, and 9 / 16 = 0.5625 s is past the record at 0.5. The
    // record at 1.0 is then applied, and the one at 3.0 still waits.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(step(), 4);  // the replay clock reaches 0.5
    EXPECT_EQ(console->messageWriteCount, 3);
    EXPECT_FLOAT_EQ(console->autoPlayClock, 1.0f);
    // Applying records neither sends messages nor records them anew.
    EXPECT_EQ(console->sentMessageCount, 0);
    EXPECT_EQ(console->isRecording, 0);
}

TEST_F(Playback, TheEndOfAFileLoadsTheNextOrLeaves) {
    // The index is the place in the list after the file has ended. Looping over one file brings it
    // back to 0, while leaving after the last file puts it at 1, one past the end.
    const struct {
        const char* what;
        std::vector<const char*> files;
        int looping, skip;
        int frames, mode, index;
    } cases[] = {
        {"one file, looping: it loads again", {"a.ape"}, 1, 0, 200, 1, 0},
        {"looping off: the last file leaves", {"a.ape"}, 0, 0, 200, 0, 1},
        {"the next file of the list", {"a.ape", "b.ape"}, 0, 0, 200, 1, 1},
        {"ENTER ends it at once", {"a.ape", "b.ape"}, 0, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The record at 12.5 is applied in the first frame, but the file ends only when the clock
        // has passed it. 12.5 / 0.0625 gives 200 frames that still return 4, and the next one
        // leaves.
        writeReplay("a.ape", {chatAt(0.0f, 1), chatAt(12.5f, 1)});
        writeReplay("b.ape", {chatAt(0.0f, 1)});
        console->startPlayBy(0, 3);
        console->autoPlayCount = 0;
        for (const char* name : c.files) std::snprintf(console->autoPlayList[console->autoPlayCount++], 64, "%s", name);
        console->openAutoPlayFile();
        console->isStageLoaded = 1;
        console->mode = 4;
        console->modeFrameCount = 0;
        for (float& d : console->frameTimeRing) d = kStep;
        isLooping = c.looping;
        launchWarpActive = 1;
        // The key is down before the first frame, so no frame returns 4 and the count is 0.
        if (c.skip) key(keys.enter, true);
        int last = 4;
        EXPECT_EQ(framesUntilLeft(400, last), c.frames) << "12.5 s at 1/16 s a frame";
        EXPECT_EQ(last, c.mode);
        EXPECT_EQ(console->autoPlayIndex, c.index);
        // Asking for a file changes the console's own mode to 1. Leaving is told by the return
        // value alone, and the console's mode stays 4.
        EXPECT_EQ(console->mode, c.mode == 1 ? 1 : 4);
        EXPECT_EQ(console->autoPlayFile, nullptr);
        EXPECT_EQ(launchWarpActive, c.mode == 0 ? 0 : 1);
        // A key left down would end the next row's file as well.
        if (c.skip) key(keys.enter, false);
    }
}

// A round of the list (as many files as it lists) that shows too little to be worth its
// loadings is not played again: the replay plays what the files hold and leaves.
TEST_F(Playback, ARoundTooShortToWatchIsNotPlayedAgain) {
    const struct {
        const char* what;
        std::vector<const char*> files;
        int shuffle, skip;
        std::vector<int> ends;  // the mode each file ends with: 1 the next loads, 0 leaves
    } cases[] = {
        {"a header only, looping", {"empty.ape"}, 0, 0, {0}},
        {"a second of battle, looping", {"short.ape"}, 0, 0, {0}},
        {"the rest of the round still plays", {"short.ape", "empty.ape"}, 0, 0, {1, 0}},
        {"shuffled: a round is as many files as listed", {"short.ape", "short.ape"}, 1, 0, {1, 0}},
        {"a round long enough is played again", {"long.ape", "short.ape"}, 0, 0, {1, 1, 1, 1}},
        {"ENTER asks for the next file: the list goes on", {"short.ape"}, 0, 1, {1, 1, 1}},
    };
    writeReplay("empty.ape", {});
    // Its last record is at 1.0, so it plays for about a second. Alone, that is too little for a
    // second round; together with the 12.5 s of long.ape it is enough.
    writeReplay("short.ape", {chatAt(0.0f, 1), chatAt(0.5f, 1), chatAt(1.0f, 1)});
    writeReplay("long.ape", {chatAt(0.0f, 1), chatAt(12.5f, 1)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order is chosen before play opens the first file.
        isRandomOrder = c.shuffle;
        launchWarpActive = 1;
        if (c.skip) key(keys.enter, true);
        play(c.files);
        std::vector<int> ends;
        // A list that is played again has no end of its own, so the expected number of endings
        // bounds the loop. Four endings for two files are two whole rounds.
        while (ends.size() < c.ends.size()) {
            int last = 4;
            // A file that has not ended after 400 frames gives 4, which stops the loop below and
            // fails the comparison.
            framesUntilLeft(400, last);
            ends.push_back(last);
            if (last != 1) break;
            // As the loading process does for the next file.
            console->openAutoPlayFile();
            console->mode = 4;
            console->modeFrameCount = 0;
        }
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(launchWarpActive, ends.back() == 0 ? 0 : 1);
        if (c.skip) key(keys.enter, false);
    }
    isRandomOrder = 0;
}

// Escape in the last pass of a replay's loading leaves it, as in the passes before; a battle's
// loading goes on into the battle there.
TEST_F(Playback, EscapeInTheLastLoadingPassLeavesAReplay) {
    writeReplay("a.ape", {chatAt(0.0f, 1)});
    const struct {
        const char* what;
        int kind, mode;
    } cases[] = {{"a replay", 3, 0}, {"a battle", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console->startPlayBy(0, c.kind);
        console->autoPlayCount = 1;
        std::snprintf(console->autoPlayList[0], 64, "a.ape");
        console->mode = 1;
        console->modeFrameCount = 1;
        // Step 8 is the last loading pass. Frame count 1 keeps the call from being the first frame
        // of the loading mode.
        console->loadingStep = 8;
        key(keys.escape, true);
        const int mode = console->processLoadingMode();
        // Released before the checks, so the next row starts with the key up.
        key(keys.escape, false);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(console->isStageLoaded, 1) << "the step's work is done first";
    }
}

TEST_F(Playback, SlowMotionSlowsTheReplayNotTheDisplayedClock) {
    // The far record keeps the replay running: it is applied in the first frame, and the file ends
    // only after 100 s on the replay clock.
    writeReplay("a.ape", {chatAt(100.0f, 1)});
    play({"a.ape"});
    key(keys.space, true);
    // 160 frames of 0.0625 s are 10 s. The replay clock moves only 0.5 s in that time, a twentieth
    // of the speed, while the displayed time, a whole part plus a fraction, counts the full 10 s.
    for (int i = 0; i < 160; ++i) ASSERT_EQ(step(), 4);  // 10 s
    EXPECT_NEAR(console->playbackClock, 0.5f, 1e-4f);
    EXPECT_NEAR(console->playTime + console->playTimeFraction, 10.0f, 1e-3f);
    key(keys.space, false);
    // With the key up, 16 frames add one full second to the 0.5.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(step(), 4);
    EXPECT_NEAR(console->playbackClock, 1.5f, 1e-4f);
}

TEST_F(Playback, ClickingPastTheLastPlayerGivesTheFreeCameraAtTheStartPoint) {
    // All four player records are at clock 0, so one frame sets up both mechs before the clicks
    // begin.
    std::vector<AutoPlayRecord> records = playerAt(1, 0.0f, 1000.0f, 1);
    for (const AutoPlayRecord& r : playerAt(2, 0.0f, 2000.0f, 2)) records.push_back(r);
    records.push_back(chatAt(100.0f, 1));
    writeReplay("a.ape", records);
    play({"a.ape"});
    console->stage.startPoint = {{10.0f, 20.0f, 30.0f}, 40.0f, 50.0f};
    ASSERT_EQ(step(), 4);
    ASSERT_TRUE(console->stage.isActorUsedBy(1));
    ASSERT_TRUE(console->stage.isActorUsedBy(2));

    // The first frame may already have chosen a player, so the test goes back to none. The clicks
    // then lead through slots 1 and 2 and past the last to -1, the free camera.
    console->followedPlayer = -1;
    click();
    ASSERT_EQ(step(), 4);
    EXPECT_EQ(console->followedPlayer, 1);
    EXPECT_EQ(console->cameraMode, 1);
    click();
    ASSERT_EQ(step(), 4);
    EXPECT_EQ(console->followedPlayer, 2);
    console->freeCamera.position = {9000.0f, 0.0f, 0.0f};
    click();
    ASSERT_EQ(step(), 4);
    EXPECT_EQ(console->followedPlayer, -1);
    EXPECT_EQ(console->cameraMode, 0);
    EXPECT_EQ(console->playbackCameraHold, 1);
    // Pitch 40 and yaw 50 are those of the start point set above.
    EXPECT_FLOAT_EQ(console->freeCamera.pitch, 40.0f);
    EXPECT_FLOAT_EQ(console->freeCamera.yaw, 50.0f);

    // The automatic choice leaves the free camera alone.
    leftClick = 0;
    // Two seconds of play, with the camera hold keeping the automatic choice away.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(step(), 4);
    EXPECT_EQ(console->followedPlayer, -1);
    // A digit key chooses a player again.
    key(keys.digits[3], true);
    ASSERT_EQ(step(), 4);
    key(keys.digits[3], false);
    EXPECT_EQ(console->followedPlayer, 2);
    EXPECT_EQ(console->playbackCameraHold, 0);
}

TEST_F(Playback, ADigitKeyFollowsOnlyAPlayerWithATeam) {
    const struct {
        const char* what;
        int team;  // of the player in slot 2; -1 a spectator
        int followed;
    } cases[] = {{"a player", 2, 2}, {"a spectator", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AutoPlayRecord> records = playerAt(2, 0.0f, 1000.0f, c.team);
        records.push_back(chatAt(100.0f, 1));
        writeReplay("a.ape", records);
        play({"a.ape"});
        console->playbackCameraHold = 1;  // no automatic choice
        ASSERT_EQ(step(), 4);
        // Cleared after the first frame, so that a followed player can only come from the digit
        // key.
        console->followedPlayer = -1;
        key(keys.digits[3], true);
        ASSERT_EQ(step(), 4);
        key(keys.digits[3], false);
        EXPECT_EQ(console->followedPlayer, c.followed);
    }
}

TEST_F(Playback, F11StepsThroughTheOverlaysAndBack) {
    writeReplay("a.ape", {chatAt(100.0f, 1)});
    play({"a.ape"});
    const struct {
        // Both flags are checked after each press, since hidden alone is the same in the first two
        // steps.
        int hidden, screenshot;
        const char* message;
    } steps[] = {{1, 0, "HIDDEN MESSAGE BOX MODE"}, {1, 1, "SCREENSHOT MODE"}, {0, 0, "NORMAL MODE"}};
    for (const auto& s : steps) {
        // The function keys are indexed from 0, so 10 is F11.
        key(keys.function[10], true);
        ASSERT_EQ(step(), 4);
        key(keys.function[10], false);
        ASSERT_EQ(step(), 4);  // the key seen up before it goes down again
        EXPECT_EQ(console->hiddenMessageBox, s.hidden);
        EXPECT_EQ(console->screenshotMode, s.screenshot);
        EXPECT_STREQ(console->centerMessage, s.message);
    }
}

TEST_F(Playback, TheCallMenuKeyLeavesAfterTheFrame) {
    writeReplay("a.ape", {chatAt(100.0f, 1)});
    play({"a.ape"});
    // Here the menu key is Escape, and pressing it ends the replay for good: mode 0, not the 1
    // that would load a file again, although looping is on.
    bind(ACTION_CALL_MENU, keys.escape);
    ASSERT_EQ(step(), 4);
    key(keys.escape, true);
    EXPECT_EQ(step(), 0);
    key(keys.escape, false);
    EXPECT_EQ(launchWarpActive, 0);
    EXPECT_EQ(console->autoPlayFile, nullptr);
}

TEST_F(Playback, AReplayedHostStatusKeepsTheMapOfTheFile) {
    BattleMessage m;
    StatusFields s;
    s.slot = 0;
    // The status names map 1 while the file's header says map 0.
    s.map = 1;
    s.nextMap = 1;
    s.gameType = 0;
    s.nextGameType = 0;
    s.missionTime = 40;
    s.takenItemPoint = -1;
    writeStatus(s, m);
    // With three maps, map 1 exists, so it is not turned down for being out of range. Playback has
    // to keep the header's map by its own rule, without going back to loading.
    mapCount = 3;
    writeReplay("a.ape", {recordOf(0.0f, 0, m), chatAt(100.0f, 1)});
    play({"a.ape"});
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(console->mode, 4);
    EXPECT_EQ(gameSettings.map, 0);
    EXPECT_EQ(console->stage.missionTime, 40) << "the rest of the status counts";
}

// Damaged files end at the damage or skip the record; none stops the game.
TEST_F(Playback, DamagedFilesEndCleanlyOrSkipTheRecord) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BattleMessage chat;
    {
        EventFields e;
        e.slot = 1;
        e.team = -1;
        std::snprintf(e.text, sizeof e.text, "hello");
        writeEvent(BMSG_CHAT, e, chat);
    }
    AutoPlayRecord cut = chatAt(0.5f, 1);
    std::string cutBytes;
    {
        // Writing a record to a temporary file gives its bytes as they are stored, and the first
        // 30 of them make a cut record. The rewind is needed between writing and reading the same
        // stream.
        FILE* f = std::tmpfile();
        ASSERT_TRUE(writeAutoPlayRecord(cut, f));
        std::rewind(f);
        cutBytes.resize(kAutoPlayRecordSize);
        ASSERT_EQ(std::fread(cutBytes.data(), 1, cutBytes.size(), f), cutBytes.size());
        std::fclose(f);
        cutBytes.resize(30);
    }
    const struct {
        const char* what;
        // Where a record is skipped, the one at 100 s after it keeps the file going and the mode
        // stays 4. A NaN or impossible clock ends the file instead, so after the NaN the record at
        // 100 s does not count.
        std::vector<AutoPlayRecord> records;
        std::string tail;
        bool shown;  // the chat line of the damaged record is shown
        bool ended;  // the file ended in the first frame: a round too short to repeat leaves
    } cases[] = {
        {"a sound record", {recordOf(0.0f, 1, chat), chatAt(100.0f, 1)}, "", true, false},
        {"slot 200", {recordOf(0.0f, 200, chat), chatAt(100.0f, 1)}, "", false, false},
        {"length 1000", {recordOf(0.0f, 1, chat, 1000), chatAt(100.0f, 1)}, "", false, false},
        {"a NaN clock", {chatAt(0.0f, 1), recordOf(nan, 1, chat), chatAt(100.0f, 1)}, "", false, true},
        {"a clock of no battle", {chatAt(0.0f, 1), recordOf(1e30f, 1, chat)}, "", false, true},
        {"a cut record", {chatAt(0.0f, 1)}, cutBytes, false, true},
        {"a bad message type", {[&] {
                                    AutoPlayRecord r = recordOf(0.0f, 1, chat);
                                    // The second byte of the message holds its type.
                                    r.message[1] = 0xff;
                                    return r;
                                }(),
                                chatAt(100.0f, 1)},
         "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeReplay("a.ape", c.records, header(), c.tail);
        play({"a.ape"});
        // One frame is enough, because the damaged record is at the start or directly after the
        // record at 0.
        const int mode = step();
        EXPECT_EQ(mode, c.ended ? 0 : 4);
        bool shown = false;
        // The first row shows "hello" and the next must not, so the log has to start empty with
        // each play().
        for (const MessageLine& line : console->messageLog) shown = shown || std::strstr(line.text, "hello") != nullptr;
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(Playback, AHeaderOfAnUnknownMapOrTypeLoadsNothing) {
    const struct {
        const char* what;
        int map, type, version;
        // The expected text of the Terminated exception; empty when loading should return in the
        // usual way.
        const char* termination;
        int missing;
    } cases[] = {
        {"map 999", 999, 0, kAutoPlayVersion, "", 1},
        {"version 4612", 0, 0, 4612, "incorrect file version, remove the file AutoPlay/a.ape - processLoadingMode()", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AutoPlayHeader h = header(c.map);
        h.gameType = c.type;
        h.version = c.version;
        writeReplay("a.ape", {chatAt(0.0f, 1)}, h);
        console->startPlayBy(0, 3);
        console->autoPlayCount = 1;
        std::snprintf(console->autoPlayList[0], 64, "a.ape");
        std::string stop;
        int mode = 1;
        try {
            // Loading is spread over several calls and returns 1 while it goes on. Four passes
            // bound the loop if it never gets as far as the header's fault.
            for (int pass = 0; pass < 4 && mode == 1; ++pass) mode = console->processLoadingMode();
        } catch (const Terminated& t) {
            stop = t.message;
        }
        EXPECT_EQ(stop, c.termination);
        // An unknown map leaves with mode 0 and a flag for the missing stage. A wrong version
        // throws, so there is no mode to check.
        if (stop.empty()) {
            EXPECT_EQ(mode, 0);
            EXPECT_EQ(isAutoPlayStageMissing, c.missing);
        }
    }
}

TEST_F(Playback, TheFreeCameraFliesWhereTheKeysSay) {
    const struct {
        const char* what;
        KeyAction action;
        Vector3 moved;  // after one second
    } cases[] = {
        {"forward", ACTION_FORWARD, {0.0f, 0.0f, -2000.0f}},
        {"right step", ACTION_RIGHT_STEP, {2000.0f, 0.0f, 0.0f}},
        {"left step", ACTION_LEFT_STEP, {-2000.0f, 0.0f, 0.0f}},
        {"up", ACTION_MOVE_UP, {0.0f, 2000.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeReplay("a.ape", {chatAt(100.0f, 1)});
        play({"a.ape"});
        Stage& stage = console->stage;
        // The range and area are made wide enough that a flight of 2000 units meets no limit.
        stage.viewRange = 1e6f;
        stage.areaMin = {-1e6f, -1e6f, -1e6f};
        stage.areaMax = {1e6f, 1e6f, 1e6f};
        ASSERT_EQ(step(), 4);
        // Taken after the first frame, so that placing the camera does not count as movement.
        const Vector3 start = console->freeCamera.position;
        // All other bindings are cleared, so W does only what the row names.
        keyBindings = KeyBindings{};
        bind(c.action, keys.letters['W' - 'A']);
        key(keys.letters['W' - 'A'], true);
        // 16 frames are one second, in which the camera flies 2000 units; forward is along -z.
        for (int i = 0; i < 16; ++i) ASSERT_EQ(step(), 4);
        key(keys.letters['W' - 'A'], false);
        const Vector3 moved = console->freeCamera.position - start;
        EXPECT_NEAR(moved.x, c.moved.x, 2.0f);
        EXPECT_NEAR(moved.y, c.moved.y, 2.0f);
        EXPECT_NEAR(moved.z, c.moved.z, 2.0f);
        EXPECT_EQ(console->cameraMode, 0);
    }
}

// Stepping right into a wall while rising: the free camera slides up the wall, but at a fixed
// altitude it slides along walls only sideways and stops there.
TEST_F(Playback, AtAFixedAltitudeTheFreeCameraDoesNotSlideUpAWall) {
    const struct {
        const char* what;
        KeyAction rise;
        bool fixedAltitude;
        // At 2000 units a second, two seconds of free rise reach about 4000. The 1500 units to the
        // wall take 0.75 s, when the height is about 1500; stopping there keeps it in the second
        // range.
        float lowest, highest;  // of the camera's height at the end
    } cases[] = {
        {"moving up", ACTION_MOVE_UP, false, 3500.0f, 4100.0f},
        {"fixed altitude, forward", ACTION_FORWARD, true, 1000.0f, 2000.0f},
    };
    constexpr float kWallX = 2000.0f, kFar = 30000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeReplay("a.ape", {chatAt(100.0f, 1)});
        play({"a.ape"});
        Stage& stage = console->stage;
        stage.viewRange = 1e6f;
        stage.areaMin = stage.moveAreaMin = {-kFar, -kFar, -kFar};
        stage.areaMax = stage.moveAreaMax = {kFar, kFar, kFar};
        CollisionVolume& v = stage.collisionVolume;
        v.setBy(stage.areaMin, stage.areaMax, 2, 2, 2, 500.0f, 16, 3);
        // The wall x = 2000, facing -x.
        const Vector3 a{kWallX, -kFar, -kFar}, b{kWallX, kFar, -kFar}, d{kWallX, -kFar, kFar}, e{kWallX, kFar, kFar};
        ASSERT_NE(v.addPlaneBy(0, a, d, e, nullptr, -1, -1, -1, -1), nullptr);
        ASSERT_NE(v.addPlaneBy(0, a, e, b, nullptr, -1, -1, -1, -1), nullptr);
        ASSERT_EQ(step(), 4);
        // Position and angles are set after the first frame, and with both angles at 0 a right
        // step moves straight along +x into the wall.
        console->freeCamera.position = Vector3::zero;
        console->freeCamera.pitch = console->freeCamera.yaw = 0.0f;
        keyBindings = KeyBindings{};
        bind(ACTION_RIGHT_STEP, keys.letters['D' - 'A']);
        bind(c.rise, keys.letters['W' - 'A']);
        bind(ACTION_FIXED_ALTITUDE, keys.letters['F' - 'A']);
        key(keys.letters['D' - 'A'], true);
        key(keys.letters['W' - 'A'], true);
        // With this key held, the forward key raises the camera, which is why this row binds it as
        // its rise.
        if (c.fixedAltitude) key(keys.letters['F' - 'A'], true);
        for (int i = 0; i < 32; ++i) ASSERT_EQ(step(), 4);
        for (char k : {'D', 'W', 'F'}) key(keys.letters[k - 'A'], false);
        const Vector3 at = console->freeCamera.position;
        EXPECT_NEAR(at.x, kWallX - 500.0f, 5.0f);  // at the wall, one radius off
        EXPECT_GT(at.y, c.lowest);
        EXPECT_LT(at.y, c.highest);
    }
}

TEST_F(Playback, AnOrbitPresetKeepsItsDistanceBehindTheFollowedMechAndPresetTwoHidesIt) {
    std::vector<AutoPlayRecord> records = playerAt(1, 0.0f, 1000.0f, 1);
    records.push_back(chatAt(100.0f, 1));
    writeReplay("a.ape", records);
    play({"a.ape"});
    console->cameraPresets[3] = CameraPreset{0.0f, 0.0f, 1000.0f, 0, 0, 0};
    // The hold keeps the automatic choice out, so the player followed below is the one the key
    // chose.
    console->playbackCameraHold = 1;
    ASSERT_EQ(step(), 4);
    ASSERT_TRUE(console->stage.isActorUsedBy(1));
    // Player and preset are chosen in the same frame: digit 2 is slot 1, and keypad 3 is preset 3,
    // which shows up as viewMode 3.
    key(keys.digits[2], true);
    key(keys.numpad[3], true);
    ASSERT_EQ(step(), 4);
    key(keys.digits[2], false);
    key(keys.numpad[3], false);
    ASSERT_EQ(console->followedPlayer, 1);
    ASSERT_EQ(console->viewMode, 3);
    // A reference, so the checks further down see the mech as later frames leave it.
    const Actor& a = console->stage.actorPool[1];
    // The orbit is measured from a point 0.85 of the radius above the mech's position, not from
    // the position itself.
    const Vector3 head = a.current.position + Vector3{0.0f, 0.85f * a.radius, 0.0f};
    const Vector3 offset = console->freeCamera.position - head;
    EXPECT_NEAR(offset.length(), 1000.0f, 1.0f);
    // With a length of about 1000, a z below -999 leaves almost nothing for the other axes, so the
    // camera is straight behind.
    EXPECT_LT(offset.z, -999.0f) << "behind a mech facing +z";
    EXPECT_EQ(a.isChaseSubject, 0);

    ASSERT_EQ(step(), 4);  // the key seen up
    key(keys.numpad[2], true);
    ASSERT_EQ(step(), 4);
    key(keys.numpad[2], false);
    EXPECT_EQ(console->viewMode, 2);
    EXPECT_EQ(a.isChaseSubject, 1) << "drawn without the parts in view";
}
