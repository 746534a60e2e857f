// The end of a battle: the limits, the result phase and what follows it, skirmish progress,
// ending by request and the ladder statistics.
#include <algorithm>
#include <cstring>

#include "battle/BattleMessage.h"
#include "battle/GameMenu.h"
#include "tests/unit/battle/BattleLogicFixture.h"

namespace {

// Plays battles one logic frame at a time up to their end and checks what the console then stores,
// announces, sends and uploads. The usual path is startPlay, then joinNow, then limits, scores or
// a menu request written straight into the console, and one more frame that judges them. That
// order matters, because joinNow runs frames itself and a limit already met would end the battle
// inside it. From there a test looks at the fresh result phase or runs it out to see what follows.
// The static counters behind the shell hooks outlive a test, so they are set back to zero before
// use.
class BattleEnd : public BattleLogic {
protected:
    // Ranks players by the given frags (slot 0 the local one), all alive and of their own team.
    void scores(std::initializer_list<int> frags) {
        // Slot 0 must already be placed by joinNow; addPlayer creates the mechs from slot 1 on,
        // 30000 apart. scores({10, 3}) therefore leaves the local player with 10 frags and slot 1
        // with 3.
        int slot = 0;
        for (int f : frags) {
            if (slot > 0) addPlayer(slot, {30000.0f * slot, 0.0f, 0.0f});
            actor(slot).team = slot;
            actor(slot).frags = f;
            ++slot;
        }
        // Frags written directly into an actor bypass the normal scoring, so the list has to be
        // marked as changed for the next frame to rank the players again.
        console->stage.isPlayerListChanged = 1;
    }
    // The ladder record's uploads are counted in submitted.
    void countSubmissions() {
        // The hook's lambda captures nothing, so the count has to be static, and it would carry
        // over from an earlier test without this reset. TearDown puts the original hooks back.
        submitted = 0;
        shellHooks.submitLadderRecord = [] { ++submitted; };
    }
    static inline int submitted = 0;

    // Frames until the result phase is over (or the frames run out).
    void finishResultPhase() {
        // At the usual 0.05 s a frame, 400 frames are 20 s, twice the ten seconds of the phase.
        // Running out of frames is not reported here, so a caller that depends on the end has to
        // check resultPhase itself.
        for (int i = 0; i < 400 && console->resultPhase; ++i) frame();
    }
};

TEST_F(BattleEnd, TheLimitsDecideTheEndAndTheWinningTeam) {
    const struct {
        int type;  // game type
        int fragLimit, timeLimit;
        int red, blue;  // team frags, or the players' frags in a game without teams
        int missionSeconds;
        int phase, endCode, winner;
    } cases[] = {
        {1, 10, 0, 10, 12, 0, 1, 0, 1},    // red reached it, blue has more: blue wins
        {1, 10, 0, 12, 10, 0, 1, 0, 0},
        {1, 10, 0, 9, 9, 0, 0, -1, -1},
        {1, 0, 5, 3, 3, 300, 1, 1, -1},    // equal at the time limit: a draw
        {1, 0, 5, 4, 3, 299, 0, -1, -1},
        {1, 0, 0, 500, 500, 100000, 0, -1, -1},  // limits of 0 never end
        {1, 2, 1, 2, 0, 60, 1, 1, 0},      // both in one frame: both said, the time limit's code
        {0, 10, 0, 10, 3, 0, 1, 0, -1},    // the first-ranked player reached it
        {0, 10, 0, 9, 3, 0, 0, -1, -1},
    };
    // Every row is a fresh hosted battle judged by a single frame. The limit is in minutes and the
    // mission time in seconds: with a limit of 5, 300 s ends the battle and 299 s does not.
    for (const auto& c : cases) {
        startPlay(1, c.type);
        joinNow();
        Stage& s = console->stage;
        console->fragLimit = c.fragLimit;
        console->timeLimit = c.timeLimit;
        // Team games are judged by the team counters and the others by the ranked players, so the
        // same two numbers of a row go to different places.
        if (s.isTeamGame) {
            s.teamFragCount[0] = c.red;
            s.teamFragCount[1] = c.blue;
        } else {
            scores({c.red, c.blue});
        }
        s.missionTime = c.missionSeconds;
        frame();
        EXPECT_EQ(console->resultPhase, c.phase) << c.type << " " << c.red << ":" << c.blue;
        EXPECT_EQ(console->endCode, c.endCode) << c.type << " " << c.red << ":" << c.blue;
        // The winner is compared for team games alone; the -1 in the ended row without teams is a
        // filler.
        if (c.phase && s.isTeamGame) {
            EXPECT_EQ(console->winnerTeam, c.winner) << c.red << ":" << c.blue;
        }
        if (c.phase) {
            // The frame that starts the phase takes nothing off its timer; the countdown begins
            // with the following frame.
            EXPECT_FLOAT_EQ(console->resultTimer, 10.0f);
            EXPECT_EQ(s.isCeaseFire, 1);
        }
    }
}

TEST_F(BattleEnd, BothLimitsInOneFrameAreBothAnnounced) {
    loadSounds({21});
    startPlay(1, 1);
    joinNow();
    console->fragLimit = 2;
    console->timeLimit = 1;
    console->stage.teamFragCount[0] = 2;
    console->stage.missionTime = 60;
    // Takes away the sounds of the joining, so that the list read after the frame holds just the
    // two announcements.
    soundsPlayed();
    frame();
    const std::vector<std::string> lines = shownLines();
    ASSERT_GE(lines.size(), 2u);
    // The frag limit is announced first and the time limit last, the same order that leaves the
    // time limit's end code standing when both are met.
    EXPECT_EQ(lines[lines.size() - 2], "Frag limit(2) reached.");
    EXPECT_EQ(lines.back(), "Time limit(1 minutes) reached.");
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{21, 21}));
}

TEST_F(BattleEnd, OnlyTheHostJudgesTheLimits) {
    startPlay(1, 1, 1);
    // A joiner starts without a slot, so one is given by hand. The mission time is ten times the
    // limit, and still this station must not start the phase.
    console->localPlayerIndex = 2;
    console->timeLimit = 1;
    console->stage.missionTime = 600;
    frame();
    EXPECT_EQ(console->resultPhase, 0);
}

TEST_F(BattleEnd, SkirmishStagesAreWonAtTheFragLimitOfTheStageInProgress) {
    const struct {
        int map, progress;
        bool timeEnd;
        int progressAfter;
        bool won;
    } cases[] = {
        {3, 3, false, 4, true}, {2, 5, false, 5, false},  // an old stage keeps the progress
        {4, 4, true, 4, false},                          // a time-limit end never wins
        {14, 14, false, 15, true},
    };
    // A win needs the frag limit, and progress moves only if the stage won is the one in progress:
    // map 3 at progress 3 gives 4 and one save, while map 2 at progress 5 changes and saves
    // nothing.
    for (const auto& c : cases) {
        startPlay(0);
        joinNow();
        progress = c.progress;
        saves = 0;
        console->stage.mapNumber = c.map;
        console->fragLimit = 5;
        console->timeLimit = 1;
        if (c.timeEnd) {
            console->stage.missionTime = 60;
        } else {
            actor(0).frags = 5;
            console->stage.isPlayerListChanged = 1;
        }
        // The first frame ends the battle; the two further ones show that the win is counted and
        // saved once, not again in each frame of the phase.
        frames(3);
        ASSERT_EQ(console->resultPhase, 1);
        EXPECT_EQ(progress, c.progressAfter) << c.map;
        EXPECT_EQ(saves, c.won ? 1 : 0) << c.map;
        EXPECT_EQ(console->isSkirmishWon, c.won ? 1 : 0) << c.map;
    }
}

TEST_F(BattleEnd, AfterTheResultPhaseTheLastStageWonLeavesAnotherWonReturnsAndALossStays) {
    const struct {
        int map;
        bool won;
        bool leaves;  // the stage is left after the phase
        int gameEnded;
    } cases[] = {{14, true, true, 1}, {6, true, true, 0}, {6, false, false, 0}};
    for (const auto& c : cases) {
        startPlay(0);
        joinNow();
        progress = c.map;
        console->stage.mapNumber = c.map;
        console->fragLimit = 5;
        console->timeLimit = 1;
        if (c.won) {
            actor(0).frags = 5;
            console->stage.isPlayerListChanged = 1;
        } else {
            console->stage.missionTime = 60;
        }
        frame();
        ASSERT_EQ(console->resultPhase, 1);
        // The leave request may appear only in the frame that clears resultPhase. Checking both
        // after each frame catches a request that comes too early as well as a phase started anew
        // by the limit that is still met.
        for (int i = 0; i < 400 && console->resultPhase; ++i) {
            frame();
            ASSERT_FALSE(lastMenuRequest && console->resultPhase) << "not before the phase's end, and no new phase";
        }
        EXPECT_EQ(lastMenuRequest != 0, c.leaves) << c.map;
        EXPECT_EQ(console->gameEnded, c.gameEnded) << c.map;
        EXPECT_FALSE(console->stage.isActorUsedBy(0)) << "every mech is taken off";
        EXPECT_EQ(console->isLocalActorPlaced, 0);
        // A won last stage ends the game, so the state for another try is checked only where the
        // game goes on.
        if (!c.gameEnded) {
            EXPECT_EQ(console->localTeam, -1) << "the next try begins without a team";
            EXPECT_EQ(console->isSkirmishWon, 0);
        }
    }
}

TEST_F(BattleEnd, TheRetryPageOfAStageLostOnTimeWaitsForItsAnswer) {
    startPlay(0);
    joinNow();
    progress = 0;
    console->stage.mapNumber = 0;
    console->fragLimit = 5;
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frame();
    finishResultPhase();
    ASSERT_TRUE(console->menuOpen);
    ASSERT_EQ(console->menuPage, MENU_PAGE_RETRY);
    // NO chosen; the player takes a while to confirm it.
    runFor(1.0f);
    console->commands.menuDown = 1;
    frame();
    ASSERT_EQ(console->menuItem, 1);
    runFor(30.0f);
    EXPECT_EQ(console->resultPhase, 0) << "the still-met time limit starts no new result phase";
    EXPECT_EQ(console->menuPage, MENU_PAGE_RETRY);
    EXPECT_EQ(console->menuItem, 1) << "the choice is kept";
    EXPECT_GE(console->menuTimer, 30.0f) << "the page was not opened again";
    console->commands.menuSelect = 1;
    frame();
    EXPECT_EQ(console->gameEnded, 1) << "NO leaves the stage";
}

// At a frame time of 1/8 s the ten seconds run out exactly on 0: waiting for a timer below 0
// would leave the battle in a result phase that no later frame ends.
TEST_F(BattleEnd, AResultTimerThatLandsOnZeroEndsThePhase) {
    startPlay(1, 0);
    gameSettings.useCustomMaps = 0;
    joinNow();
    // Set after joinNow, since startPlay puts the frame time back to 0.05. An eighth is exact in
    // binary, so 80 steps take 10 down to 0 with no rounding: 79 frames leave 0.125 and the next
    // one reaches 0.
    console->frameTime = 0.125f;
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frame();
    ASSERT_EQ(console->resultPhase, 1);
    frames(79);
    EXPECT_EQ(console->resultPhase, 1) << "an eighth of a second is left";
    frame();
    EXPECT_EQ(console->resultPhase, 0);
    EXPECT_EQ(console->endCode, -1);
    EXPECT_EQ(console->stage.missionTime, 0) << "the same map starts over";
}

TEST_F(BattleEnd, WithoutTheMapListANetworkBattleStartsOverOnTheSameMapWithScoresCleared) {
    startPlay(1, 0);
    gameSettings.useCustomMaps = 0;
    joinNow();
    addPlayer(1, {30000.0f, 0.0f, 0.0f});
    std::snprintf(actor(1).name, sizeof actor(1).name, "Bo");
    // Changed only after the player has been placed, so a camera found at x 5 with yaw 20 got
    // there through the restart and not through the join.
    console->stage.startPoint = {{5.0f, 6.0f, 7.0f}, 10.0f, 20.0f};
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    actor(0).frags = 3;
    actor(0).deaths = 2;
    frame();
    ASSERT_EQ(console->resultPhase, 1);
    finishResultPhase();
    EXPECT_EQ(console->mode, 2) << "no loading";
    EXPECT_EQ(console->stage.missionTime, 0);
    EXPECT_FLOAT_EQ(console->freeCamera.position.x, 5.0f);
    EXPECT_FLOAT_EQ(console->freeCamera.yaw, 20.0f);
    EXPECT_EQ(actor(0).frags, 0);
    EXPECT_EQ(actor(0).deaths, 0);
    EXPECT_STREQ(actor(1).name, "Bo") << "the players are kept";
    EXPECT_EQ(console->rankingPinned, 1);
    EXPECT_EQ(console->localTeam, -1);
    EXPECT_EQ(actor(0).hasEntered, 0);
    EXPECT_EQ(console->endCode, -1);
    EXPECT_EQ(console->stage.isCeaseFire, 0);
}

// The stations restart one after the other; each tells the others at once that its player
// has left its team, so that none keeps the team it heard before that station's restart.
TEST_F(BattleEnd, AfterANetworkRoundThePlayerTellsTheOthersItHasLeftItsTeam) {
    startPlay(1, 1);  // team death match
    gameSettings.useCustomMaps = 0;
    joinNow();
    ASSERT_EQ(console->stage.actorType[0].team, 0);
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frame();
    finishResultPhase();
    ASSERT_EQ(console->resultPhase, 0);
    // Opened only once the round is over, so that the records listed are those of the first frame
    // after the restart.
    openChannelAs(0);
    frame();
    const std::vector<int> types = sentTypes(0);
    closeChannel();
    const auto entry = std::find(types.begin(), types.end(), BMSG_PLAYER_ENTRY);
    ASSERT_NE(entry, types.end()) << "the entry goes out in the next frame, not 15 s later";
    BattleMessage m;
    // sentTypes lists the records from index 0 in sending order, so a position in types is also
    // the index of the record. closeChannel only stops the sending and resets the slot; the stored
    // records can still be read.
    std::memcpy(m.bytes, sentRecords[0][entry - types.begin()], sizeof m.bytes);
    PlayerEntryFields f;
    ASSERT_TRUE(readPlayerEntry(m, f));
    EXPECT_EQ(f.slot, 0);
    EXPECT_EQ(f.team, -1);
    EXPECT_STREQ(f.name, "ACE");
    EXPECT_GE(f.level, 1) << "a level the others accept";
}

TEST_F(BattleEnd, WithTheMapListTheHostLoadsTheNextMapOfTheCycle) {
    startPlay(1, 0);
    gameSettings.useCustomMaps = 1;
    console->mapCycleCount = 3;
    console->mapCycle[0] = {4, 0, 10, 5};
    console->mapCycle[1] = {7, 3, 10, 5};
    console->mapCycle[2] = {9, 2, 10, 5};
    // The cycle stands on its last entry, so the advance wraps to entry 0, map 4 with game type 0.
    // Entry 1, map 7 with type 3, becomes the one named as next.
    console->mapCycleIndex = 2;
    joinNow();
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frame();
    finishResultPhase();
    EXPECT_EQ(console->mode, 1) << "the next map goes through loading";
    EXPECT_EQ(console->modeFrameCount, 0);
    EXPECT_EQ(console->mapCycleIndex, 0);
    EXPECT_EQ(gameSettings.map, 4);
    EXPECT_EQ(console->nextMapIndex, 7);
    EXPECT_EQ(console->nextGameType, 3);
    EXPECT_EQ(console->stage.gameType, 0);
}

TEST_F(BattleEnd, AJoinerOfAMapListTakesTheMapTheHostNamed) {
    startPlay(1, 0, 1);
    console->localPlayerIndex = 1;
    gameSettings.useCustomMaps = 1;
    console->nextMapIndex = 6;
    console->nextGameType = 5;
    console->resultPhase = 1;  // as the host's limit event leaves it
    // Less than one frame of 0.05 s, so the single frame below ends the phase. The named map and
    // type are then used up and go back to -1.
    console->resultTimer = 0.01f;
    frame();
    EXPECT_EQ(console->mode, 1);
    EXPECT_EQ(gameSettings.map, 6);
    EXPECT_EQ(console->stage.gameType, 5);
    EXPECT_EQ(console->nextMapIndex, -1);
    EXPECT_EQ(console->nextGameType, -1);
}

TEST_F(BattleEnd, TheHostRepeatsTheEndEventEveryHalfSecond) {
    startPlay(1, 0);
    joinNow();
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frame();
    int sent = 0;
    for (int i = 0; i < 40; ++i) {  // 2 s
        frame();
        // Clearing the flag makes each repeat count once; left standing, it would be counted in
        // every frame. Half a second is ten frames, so 40 frames give about four repeats, and
        // three are accepted because the last may fall just outside the loop.
        if (console->events.timeLimitPending) {
            ++sent;
            console->events.timeLimitPending = 0;  // as the sender takes it
        }
    }
    EXPECT_GE(sent, 3);
    EXPECT_LE(sent, 4);
}

TEST_F(BattleEnd, AHostThatEndsTheGameTellsTheOthersAndLeavesAfterThreeSeconds) {
    startPlay(1, 0);
    joinNow();
    openChannelAs(0);
    console->menuOpen = 1;  // the menu's quit left the request standing
    console->commands.menuRequest = 1;
    frame();
    const std::vector<int> types = sentTypes(0);
    closeChannel();
    EXPECT_EQ(console->gameEnded, 1);
    EXPECT_EQ(console->endCode, 2);
    EXPECT_EQ(std::count(types.begin(), types.end(), BMSG_SERVER_END), 1) << "the end went out in the frame";
    EXPECT_EQ(userEndedGame, 1);
    EXPECT_EQ(shownLines().back(), "The server ends the game.");
    // 2.9 s are 58 frames; three more pass the three seconds with room for rounding. frame()
    // clears the commands each time, so a request seen here is a new one and not the menu's.
    runFor(2.9f);
    EXPECT_FALSE(lastMenuRequest);
    frames(3);
    EXPECT_TRUE(lastMenuRequest);
}

TEST_F(BattleEnd, AJoinerThatQuitsLeavesAtOnceAndSaysSo) {
    startPlay(1, 0, 1);
    // The slot is set by hand and the channel opened under the same number, because sent records
    // are filed by the sender's slot and the event must carry it.
    console->localPlayerIndex = 2;
    openChannelAs(2);
    console->menuOpen = 1;
    console->commands.menuRequest = 1;
    frame();
    const std::vector<int> types = sentTypes(2);
    closeChannel();
    EXPECT_EQ(console->gameEnded, 1);
    EXPECT_TRUE(lastMenuRequest);
    ASSERT_EQ(std::count(types.begin(), types.end(), BMSG_LEFT), 1);
    const auto left = std::find(types.begin(), types.end(), BMSG_LEFT) - types.begin();
    EventFields f;
    BattleMessage m;
    std::memcpy(m.bytes, sentRecords[2][left], sizeof m.bytes);
    ASSERT_TRUE(readEvent(m, f));
    EXPECT_EQ(f.slot, 2);
    EXPECT_EQ(userEndedGame, 0);
}

TEST_F(BattleEnd, ThePlayStatisticsAddOnlyWhatIsNewSinceTheLastReport) {
    countSubmissions();
    startPlay(1, 0);
    console->isLadderGame = 1;
    joinNow();
    ladderCharacter.kills = 10;
    ladderCharacter.points = 100;
    actor(0).frags = 3;
    actor(0).deaths = 1;
    actor(0).experience = 50;
    actor(0).reportedExperience = 20;
    // The first call brings kills from 10 to 13 and points from 100 to 130, since 20 of the 50
    // experience were already reported. The second finds nothing new and adds nothing, yet still
    // uploads, hence two submissions.
    console->addPlayStatistics();
    console->addPlayStatistics();
    EXPECT_EQ(ladderCharacter.kills, 13);
    EXPECT_EQ(ladderCharacter.deaths, 1);
    EXPECT_EQ(ladderCharacter.points, 130);
    EXPECT_EQ(submitted, 2);
    EXPECT_FLOAT_EQ(console->ladderReportTimer, 300.0f);
    // After the end a call still books the new frag, 4 less the 3 already counted, but leaves the
    // upload out.
    console->gameEnded = 1;
    actor(0).frags = 4;
    console->addPlayStatistics();
    EXPECT_EQ(ladderCharacter.kills, 14);
    EXPECT_EQ(submitted, 2) << "an ended game is not uploaded here";
}

TEST_F(BattleEnd, ALadderGameReportsEveryFiveMinutes) {
    countSubmissions();
    startPlay(1, 0);
    console->isLadderGame = 1;
    joinNow();
    // Set after joinNow, whose frames would already run the timer down. 0.9 s are 18 frames
    // without an upload; three more pass the second, upload once and start the timer again from
    // 300.
    console->ladderReportTimer = 1.0f;
    runFor(0.9f);
    EXPECT_EQ(submitted, 0);
    frames(3);
    EXPECT_EQ(submitted, 1);
    EXPECT_GT(console->ladderReportTimer, 299.0f);
}

}  // namespace
