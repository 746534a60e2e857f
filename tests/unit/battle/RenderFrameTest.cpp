// The render frame: the clears around the world and the cockpit weapon, and which pieces of
// the 2D layer show in which state of the battle.
#include "battle/HudPieces.h"
#include "shell/SettingsRecords.h"
#include "tests/unit/battle/BattleLogicFixture.h"

namespace {

// Runs the console's frame drawing against a recording graphics device and checks two results: the
// clears in the order they were issued, and the bit mask of 2D pieces that hudPiecesOf returns.
// Both table tests start a new play for each row, write the battle state straight into the console
// and compare with the row's expectation. The video settings are global, so the fixture saves them
// before a test and restores them afterwards. State that a row changes outside its play is put
// back by hand at the end of the loop.
class RenderFrame : public BattleLogic {
protected:
    void SetUp() override {
        BattleLogic::SetUp();
        // The copy must come before viewFps is cleared, or the tear-down would restore the 0
        // instead of the former setting.
        savedVideo = videoSettings;
        videoSettings.viewFps = 0;
    }
    void TearDown() override {
        videoSettings = savedVideo;
        BattleLogic::TearDown();
    }
    VideoSettings savedVideo{};
};

TEST_F(RenderFrame, NothingIsDrawnBeforeTheStageIsLoaded) {
    startPlay(0);
    console->isStageLoaded = 0;
    // Drops what the device has recorded so far, so the two empty lists speak for this one frame.
    gl.device.forget();
    console->renderGameMode();
    EXPECT_TRUE(gl.device.calls().empty());
    EXPECT_TRUE(gl.device.clears().empty());
}

TEST_F(RenderFrame, TheClearsFrameTheWorldTheWeaponAndTheScene) {
    const struct {
        int clearFlag;
        int sceneType;
        // One pair per clear, in the order issued: {false, true} is a clear of depth alone.
        std::vector<std::pair<bool, bool>> clears;  // colour, depth
    } cases[] = {
        {1, 0, {{true, true}, {false, true}}},
        {0, 0, {{false, true}, {false, true}}},
        {0, 1, {{false, true}, {false, true}}},                 // the weapon pass clears all the same
        {1, 2, {{true, true}, {false, true}, {false, true}}},  // a scene over the world clears once more
    };
    for (const auto& c : cases) {
        startPlay(0);
        Stage& s = console->stage;
        s.clearFlag = c.clearFlag;
        // Opaque red as r, g, b, a; the device reports it with alpha first, hence 0xffff0000
        // below.
        s.clearColor = {1.0f, 0.0f, 0.0f, 1.0f};
        s.sceneType = c.sceneType;
        gl.device.forget();
        console->renderGameMode();
        const auto& clears = gl.device.clears();
        // Has to be an ASSERT: the loop runs over the recorded clears and indexes the expected
        // list with the same i.
        ASSERT_EQ(clears.size(), c.clears.size()) << c.clearFlag << " " << c.sceneType;
        for (size_t i = 0; i < clears.size(); ++i) {
            EXPECT_EQ(clears[i].color, c.clears[i].first) << i;
            EXPECT_EQ(clears[i].depth, c.clears[i].second) << i;
            EXPECT_FLOAT_EQ(clears[i].z, 1.0f);
        }
        // With clearFlag 0 the first clear leaves colour alone, so its colour value says nothing.
        if (c.clearFlag) {
            EXPECT_EQ(clears[0].argb, 0xffff0000u);
        }
        s.sceneType = 0;
    }
}

// The pieces of the 2D layer by the state of the battle.
TEST_F(RenderFrame, EachPieceShowsWhenTheBattleCallsForIt) {
    using Setup = void (*)(Console&, BattleLogic&);
    const struct {
        const char* what;
        int kind;
        Setup setup;
        // The whole mask is compared, so a piece that shows without being listed fails the row
        // just as a missing one does.
        uint32_t pieces;
    } cases[] = {
        {"waiting in a network game", 1, [](Console&, BattleLogic&) {},
         HUD_PLAYER_MARKERS | HUD_RANKING_BOARD | HUD_LIMIT_COUNTERS | HUD_CAMERA_TARGET},
        {"with a team, not yet placed", 0, [](Console& c, BattleLogic&) { c.setLocalPlayerTeamBy(0); },
         HUD_PLAYER_MARKERS | HUD_START_PROMPT | HUD_LIMIT_COUNTERS | HUD_CAMERA_TARGET},
        {"placed and alive", 0, [](Console& c, BattleLogic& t) { t.joinNowBy(c); },
         HUD_PLAYER_MARKERS | HUD_LOCK_ON_MARKERS | HUD_STATUS_PANEL | HUD_LIMIT_COUNTERS},
        {"destroyed", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             // Against the row above, the lock-on markers and the status panel go and the ranking
             // board comes in.
             c.stage.actorPool[0].lifeState = LIFE_DESTROYED;
         },
         HUD_PLAYER_MARKERS | HUD_RANKING_BOARD | HUD_LIMIT_COUNTERS},
        {"the score key", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.commands.showScore = 1;
         },
         HUD_PLAYER_MARKERS | HUD_LOCK_ON_MARKERS | HUD_STATUS_PANEL | HUD_RANKING_BOARD | HUD_LIMIT_COUNTERS},
        {"the menu open", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.menuOpen = 1;
             // The score key is down as well, yet the ranking board is not expected: the open menu
             // keeps it and the status panel away.
             c.commands.showScore = 1;
         },
         HUD_PLAYER_MARKERS | HUD_LOCK_ON_MARKERS | HUD_LIMIT_COUNTERS | HUD_MENU},
        {"the help page", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.helpShown = 1;
         },
         HUD_PLAYER_MARKERS | HUD_LOCK_ON_MARKERS | HUD_LIMIT_COUNTERS | HUD_HELP_PAGE},
        {"the result phase", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.electKing();
             c.resultPhase = 1;
             // The timer runs, but in the result phase the banner is expected and
             // HUD_CENTER_MESSAGE is not.
             c.centerMessageTimer = 1.0f;
         },
         HUD_RANKING_BOARD | HUD_RESULT_BANNER},
        {"the result phase, the leader fallen", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.electKing();
             c.resultPhase = 1;
             // Set after electKing, so the leader is already chosen when he falls; the banner then
             // goes and the board stays.
             c.stage.actorPool[0].lifeState = LIFE_DESTROYED;
         },
         HUD_RANKING_BOARD},
        {"an ended game", 1,
         [](Console& c, BattleLogic&) {
             c.gameEnded = 1;
             c.isLocalActorPlaced = 1;
         },
         HUD_RANKING_BOARD},
        {"a spectator following with a preset", 1,
         [](Console& c, BattleLogic& t) {
             t.addPlayerBy(c, 3);
             c.followedPlayer = 3;
             // Preset 0 is a valid choice, not "none": the preset piece is expected with it.
             c.spectatorPreset = 0;
             c.rankingPinned = 0;
         },
         HUD_PLAYER_MARKERS | HUD_STATUS_PANEL | HUD_LIMIT_COUNTERS | HUD_CAMERA_TARGET | HUD_SPECTATOR_PRESET},
        {"chat, log, team bar, frame rate and recording", 0,
         [](Console& c, BattleLogic&) {
             c.chatMode = 2;
             c.messageBoxTimer = 1.0f;
             c.stage.setGameTypeBy(1);
             c.isRecording = 1;
             // This one is not part of the console, so a new play is not relied on to clear it;
             // the loop does.
             videoSettings.viewFps = 1;
         },
         HUD_PLAYER_MARKERS | HUD_MESSAGE_LOG | HUD_CHAT_LINE | HUD_LIMIT_COUNTERS | HUD_CAMERA_TARGET | HUD_TEAM_BAR |
             HUD_FRAME_RATE | HUD_RECORDING_SIGN},
        {"the log hidden", 0,
         [](Console& c, BattleLogic&) {
             c.messageBoxTimer = 1.0f;
             // The timer is still running here, so it is the hidden flag alone that keeps the
             // message log out.
             c.hiddenMessageBox = 1;
         },
         HUD_PLAYER_MARKERS | HUD_LIMIT_COUNTERS | HUD_CAMERA_TARGET},
        {"a scene over the world", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.stage.setGameTypeBy(1);
             // The scene takes away the markers, the status panel and the limit counters, while
             // the team bar, menu and centre message stay on top.
             c.stage.sceneType = 2;
             c.menuOpen = 1;
             c.centerMessageTimer = 1.0f;
         },
         HUD_TEAM_BAR | HUD_MENU | HUD_CENTER_MESSAGE},
        {"screenshot mode", 0,
         [](Console& c, BattleLogic& t) {
             t.joinNowBy(c);
             c.screenshotMode = 1;
             c.menuOpen = 1;
             c.isRecording = 1;
             c.centerMessageTimer = 1.0f;
         },
         HUD_CENTER_MESSAGE},
        {"screenshot mode in the result phase", 0,
         [](Console& c, BattleLogic&) {
             c.screenshotMode = 1;
             c.resultPhase = 1;
             // Same running timer as in the row before, but the result phase suppresses the
             // message and the mask is empty.
             c.centerMessageTimer = 1.0f;
         },
         0},
        {"the restart countdown", 0,
         [](Console& c, BattleLogic&) {
             c.screenshotMode = 1;
             c.resultPhase = 1;
             // No message timer is set in this row: the countdown brings the centre message back
             // by itself, even in screenshot mode and the result phase.
             c.restartCountdown = 4.0f;
         },
         HUD_CENTER_MESSAGE},
    };
    for (const auto& c : cases) {
        startPlay(c.kind);
        c.setup(*console, *this);
        EXPECT_EQ(hudPiecesOf(*console), c.pieces) << c.what;
        // Undoes what the frame-rate and scene rows set, so the next row starts without either.
        videoSettings.viewFps = 0;
        console->stage.sceneType = 0;
    }
}

}  // namespace
