// The logic frame: joining and placing, the start countdown, chat, the menu's pause, slow
// motion after a frag-limit end, the missions' computer mechs and a station's slot and link.
#include <algorithm>
#include <cstring>

#include "battle/BattleMessage.h"
#include "engine/MathFunction.h"
#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "shell/InterfaceText.h"
#include "shell/MainWindow.h"
#include "shell/TextEntry.h"
#include "tests/unit/battle/BattleLogicFixture.h"

namespace {

// The centre messages a run of frames shows, each change once, and the sounds played.
struct Shown {
    std::vector<std::string> texts;
    std::vector<int> sounds;
};

class BattleFrame : public BattleLogic {
protected:
    Shown watch(int frameCount) {
        Shown shown;
        std::string last = console->centerMessage;
        for (int i = 0; i < frameCount; ++i) {
            frame();
            if (last != console->centerMessage) shown.texts.push_back(last = console->centerMessage);
            for (int id : soundsPlayed()) shown.sounds.push_back(id);
        }
        return shown;
    }
    // Network start points along x, 20000 apart.
    void giveStartPoints(int count) {
        Stage& s = console->stage;
        s.numOfMultiPlayStartPoint = count;
        for (int i = 0; i < count; ++i) s.multiPlayStartPoint[i] = {{20000.0f * i, 0.0f, 0.0f}, 0.0f, 0.0f};
    }
    Vector3 localPosition() { return actor(console->localPlayerIndex).current.position; }
};

TEST_F(BattleFrame, TheCountdownSaysEachTextOnceWithItsSoundAtAnyFrameTime) {
    loadSounds({9, 23});
    for (float frameTime : {1.0f / 15.0f, 0.0666f, 0.0667f, 0.05f, 0.0166667f}) {
        startPlay(0);
        console->frameTime = frameTime;
        joinNow();
        EXPECT_STREQ(console->centerMessage, "SET!") << "the countdown starts in the frame of the placing";
        soundsPlayed();
        const Shown shown = watch(static_cast<int>(4.0f / frameTime));
        EXPECT_EQ(shown.texts, (std::vector<std::string>{"DOOL!", "HANA!", "FIGHT!"})) << frameTime;
        EXPECT_EQ(shown.sounds, (std::vector<int>{9, 9, 23})) << frameTime;
    }
}

TEST_F(BattleFrame, PlacingPutsTheMechAtAFreeStartPointFromARandomOne) {
    const struct {
        std::vector<int> held;  // start points a living mech stands on
        int first;              // the random first choice
        int placed;
    } cases[] = {
        {{}, 2, 2},
        {{2}, 2, 3},
        {{2, 3}, 2, 0},
        {{0, 1, 2, 3}, 1, 2},  // all held: the point after the first choice
        {{0, 1, 2, 3}, 3, 0},
    };
    for (const auto& c : cases) {
        startPlay(1, 0);
        giveStartPoints(4);
        for (int point : c.held) addPlayer(1 + point, {20000.0f * point + 2400.0f, 0.0f, 0.0f});
        frame();
        console->stage.actorType[0].emblemSendPosition = ActorType::kEmblemPixelCount;
        // The random table value that picks c.first first.
        uint32_t counter = 0;
        while (randomTable[counter] % 4 != static_cast<uint32_t>(c.first)) ++counter;
        randomCounter = counter;
        console->joinRequested = 1;
        frame();
        ASSERT_TRUE(console->stage.isActorUsedBy(0));
        EXPECT_FLOAT_EQ(localPosition().x, 20000.0f * c.placed) << "first " << c.first;
    }
}

TEST_F(BattleFrame, AMechBeyondFiveRadiiLeavesThePointFreeAndASingleHeldPointIsStillUsed) {
    startPlay(1, 0);
    giveStartPoints(2);
    addPlayer(1, {2600.0f, 0.0f, 0.0f});   // beyond 5 x 500 of point 0
    addPlayer(2, {22400.0f, 0.0f, 0.0f});  // within it of point 1
    joinNow();
    EXPECT_FLOAT_EQ(localPosition().x, 0.0f);

    startPlay(1, 0);
    giveStartPoints(1);
    addPlayer(1, {100.0f, 0.0f, 0.0f});
    joinNow();
    EXPECT_FLOAT_EQ(localPosition().x, 0.0f);
}

TEST_F(BattleFrame, WithoutNetworkStartPointsTheMapsStartPointIsUsed) {
    startPlay(0);
    console->stage.startPoint = {{300.0f, 40.0f, -7.0f}, 100.0f, 900.0f};
    joinNow();
    EXPECT_FLOAT_EQ(localPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(localPosition().z, -7.0f);
    EXPECT_FLOAT_EQ(actor(0).current.yaw, 900.0f);
}

TEST_F(BattleFrame, NobodyIsPlacedWhileTheEmblemIsStillGoingOut) {
    startPlay(1, 0);
    console->joinRequested = 1;
    frames(3);
    EXPECT_EQ(console->isEmblemLoaded, 1);
    EXPECT_EQ(console->stage.actorType[0].emblemSendPosition, 0) << "the emblem's sending has begun";
    EXPECT_FALSE(console->stage.isActorUsedBy(0));
    console->stage.actorType[0].emblemSendPosition = ActorType::kEmblemPixelCount;
    frame();
    EXPECT_TRUE(console->stage.isActorUsedBy(0)) << "the request waited for the emblem";
    EXPECT_EQ(console->localTeam, 0) << "without teams the player is a team of its own";
    EXPECT_EQ(console->isLocalActorPlaced, 1);
}

// Only the emblem's first round is waited for: a round the others asked for again holds
// nobody out of the battle, nor out of being placed again after a fall.
TEST_F(BattleFrame, AnEmblemAskedForAgainHoldsNobodyOut) {
    startPlay(1, 0);
    frame();
    ActorType& own = console->stage.actorType[0];
    own.emblemSendPosition = ActorType::kEmblemPixelCount;
    own.isEmblemSentWhole = 1;
    own.emblemSendPosition = 48;  // a round asked for again, under way
    console->joinRequested = 1;
    frame();
    ASSERT_TRUE(console->stage.isActorUsedBy(0)) << "placed while the emblem goes out again";

    console->stage.removeActorBy(0);  // fallen and gone
    own.emblemSendPosition = 16;
    console->joinRequested = 1;
    frame();
    EXPECT_TRUE(console->stage.isActorUsedBy(0)) << "placed again";
}

TEST_F(BattleFrame, AWaitingPlayerWithATeamIsPlacedAfterTenSeconds) {
    startPlay(0);
    console->setLocalPlayerTeamBy(0);
    runFor(9.9f);
    EXPECT_FALSE(console->stage.isActorUsedBy(0));
    frames(3);
    EXPECT_TRUE(console->stage.isActorUsedBy(0));
}

TEST_F(BattleFrame, ATeamGameWithoutATeamPlacesNobody) {
    startPlay(0, 1);
    console->joinRequested = 1;
    frame();
    EXPECT_FALSE(console->stage.isActorUsedBy(0)) << "the player chooses a team first";
    EXPECT_EQ(console->joinRequested, 0);
}

TEST_F(BattleFrame, TheMenuHoldsASinglePlayBattleStillButNotANetworkOne) {
    for (int kind : {0, 1}) {
        startPlay(kind);
        console->menuOpen = 1;
        const float before = console->stage.skyScrollU;
        frames(10);
        const float moved = kind == 0 ? 0.0f : 10 * 0.025f * console->frameTime;
        EXPECT_NEAR(console->stage.skyScrollU, before + moved, 1e-6f) << kind;
    }
}

TEST_F(BattleFrame, AfterAFragLimitTheFallenMechExplodesSlowlyForTwoSecondsAtMost) {
    startPlay(1, 0);
    joinNow();
    addPlayer(1, {50000.0f, 0.0f, 0.0f});
    Stage& s = console->stage;
    console->fragLimit = 1;
    actor(0).frags = 1;
    s.isPlayerListChanged = 1;
    s.lastKilledActorIndex = 1;
    frame();
    ASSERT_EQ(console->resultPhase, 1);
    actor(1).lifeState = LIFE_DESTROYED;
    const float step = console->frameTime;
    float before = s.skyScrollU;
    frame();
    EXPECT_NEAR(s.skyScrollU - before, 0.025f * step * 0.05f, 1e-7f) << "a twentieth of the frame";
    runFor(2.0f);
    actor(1).lifeState = LIFE_DESTROYED;
    before = s.skyScrollU;
    frame();
    EXPECT_NEAR(s.skyScrollU - before, 0.025f * step, 1e-7f) << "after 2 s of the result phase";
}

TEST_F(BattleFrame, ATimeLimitEndHasNoSlowMotion) {
    startPlay(1, 0);
    joinNow();
    addPlayer(1, {50000.0f, 0.0f, 0.0f});
    Stage& s = console->stage;
    console->timeLimit = 1;
    s.missionTime = 60;
    s.lastKilledActorIndex = 1;
    frame();
    ASSERT_EQ(console->resultPhase, 1);
    actor(1).lifeState = LIFE_DESTROYED;
    const float before = s.skyScrollU;
    frame();
    EXPECT_NEAR(s.skyScrollU - before, 0.025f * console->frameTime, 1e-7f);
}

// A chat line as the text entry leaves it: what is shown and queued, and what is stored.
TEST_F(BattleFrame, ChatLinesMacrosAndCheatPhrases) {
    const struct {
        int kind;        // play kind
        int mode;        // 1 to all, 2 to the team
        const char* line;
        const char* sent;  // null: nothing sent
        const char* macro3;
        int cheat;  // the local actor's cheat afterwards
    } cases[] = {
        {1, 1, "hello", "hello", "", -1},
        {1, 1, "/3", "greet", "greet", -1},
        {1, 1, "/3=word", nullptr, "word", -1},
        {1, 1, "", nullptr, "greet", -1},
        {0, 1, "make my skull huge", nullptr, "greet", 2},
        {0, 2, "make my skull huge", "make my skull huge", "greet", -1},  // a team line is no cheat
        {1, 1, "make my skull huge", "make my skull huge", "greet", -1},  // nor is one in network play
    };
    for (const auto& c : cases) {
        startPlay(c.kind, 0);
        joinNow();
        std::snprintf(console->chatMacros[3], sizeof console->chatMacros[3], "%s",
                      std::strcmp(c.macro3, "word") == 0 ? "old" : "greet");
        actor(0).cheatCommand = -1;
        console->clearPendingEvents();
        console->commands.talk = c.mode == 1;
        console->commands.teamTalk = c.mode == 2;
        frame();
        ASSERT_EQ(console->chatMode, c.mode);
        EXPECT_EQ(textEntryActive, 1);
        EXPECT_EQ(actor(0).chatIndicator, c.mode) << "the others see the player typing";
        std::snprintf(editBuffer, sizeof editBuffer, "%s", c.line);
        textEntryActive = 0;  // Enter ended the entry
        frame();
        EXPECT_EQ(console->chatMode, 0);
        EXPECT_EQ(actor(0).chatIndicator, 0);
        if (c.sent) {
            EXPECT_EQ(console->events.chat.pending, 1) << c.line;
            EXPECT_STREQ(console->events.chat.text, c.sent);
            EXPECT_EQ(console->events.chat.value, c.mode == 2 ? console->localTeam : -1);
        } else {
            EXPECT_EQ(console->events.chat.pending, 0) << c.line;
        }
        EXPECT_STREQ(console->chatMacros[3], c.macro3[0] ? c.macro3 : "greet") << c.line;
        EXPECT_EQ(actor(0).cheatCommand, c.cheat) << c.line;
    }
}

TEST_F(BattleFrame, KillsAreAnnouncedOnceAndTheMissionTextBecomesTheCentreMessage) {
    startPlay(0);
    joinNow();
    addPlayer(1, {50000.0f, 0.0f, 0.0f});
    std::snprintf(actor(0).name, sizeof actor(0).name, "ACE");
    actor(1).killPending = 1;
    actor(1).lastAttacker = 0;
    std::snprintf(console->stage.statusLine, sizeof console->stage.statusLine, "+1 FRAG");
    frame();
    EXPECT_EQ(actor(1).killPending, 0);
    ASSERT_FALSE(shownLines().empty());
    EXPECT_NE(shownLines().back().find("ACE has crushed P1"), std::string::npos) << shownLines().back();
    EXPECT_STREQ(console->centerMessage, "+1 FRAG");
    EXPECT_EQ(console->stage.statusLine[0], '\0');
    const size_t lines = shownLines().size();
    frame();
    EXPECT_EQ(shownLines().size(), lines);
}

TEST_F(BattleFrame, TheLevelAndPointsOfThePilotAreTakenOnceAndALadderLevelUpIsAnnounced) {
    loadSounds({24});
    startPlay(1, 0);
    console->isLadderGame = 1;
    console->localLevel = 4;
    console->localExperience = 900;
    joinNow();
    EXPECT_EQ(actor(0).level, 4);
    EXPECT_EQ(actor(0).points, 900);
    EXPECT_EQ(actor(0).reportedPoints, 900);
    soundsPlayed();
    actor(0).level = 5;
    frame();
    EXPECT_STREQ(console->centerMessage, "LEVEL UP!");
    EXPECT_EQ(actor(0).shownLevel, 5);
    EXPECT_EQ(soundsPlayed(), std::vector<int>{24});
}

TEST_F(BattleFrame, MissionMechsComeBackAtStartPointsButNeverInThePlayersSlot) {
    startPlay(0);
    joinNow();
    Stage& s = console->stage;
    giveStartPoints(1);
    s.numOfActorSpawnInfo = 3;
    for (int i = 0; i < 3; ++i) {
        s.actorSpawnInfo[i] = ActorSpawnInfo{};
        s.actorSpawnInfo[i].actorType = 0;
        s.actorSpawnInfo[i].missionFlag = i == 2 ? 0 : 1;
        s.actorSpawnInfo[i].armor = 100;
        s.actorSpawnInfo[i].position = {1.0f, 2.0f, 3.0f};
    }
    const Vector3 player = localPosition();
    frame();
    EXPECT_TRUE(s.isActorUsedBy(1));
    EXPECT_FLOAT_EQ(actor(1).current.position.x, 0.0f) << "at the network start point, not the record's place";
    EXPECT_FALSE(s.isActorUsedBy(2)) << "no respawn flag";
    EXPECT_EQ(actor(0).ownerSlot, 0);
    EXPECT_FLOAT_EQ(localPosition().x, player.x) << "the player's own slot is left alone";
    const int serial = actor(1).serialId;
    frame();
    EXPECT_EQ(actor(1).serialId, serial) << "a living mech stays";
    actor(1).lifeState = LIFE_DEAD;
    actor(1).deadline = 1e9f;
    frame();
    EXPECT_NE(actor(1).serialId, serial) << "a dead one comes back";
}

TEST_F(BattleFrame, AJoiningStationTakesItsSlotOnceTheHostGaveIt) {
    startPlay(1, 0, 1);
    frame();
    EXPECT_EQ(console->localPlayerIndex, -1);
    openChannelAs(3);
    frame();
    const std::vector<int> types = sentTypes(3);
    closeChannel();
    EXPECT_EQ(console->localPlayerIndex, 3);
    EXPECT_STREQ(actor(3).name, "ACE");
    EXPECT_EQ(actor(3).actorType, 3);
    EXPECT_STREQ(console->stage.actorType[3].name, "ACE");
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), BMSG_CONNECTED) << "the connected event goes out first, at once";
    ASSERT_FALSE(shownLines().empty());
    EXPECT_NE(shownLines().back().find("ACE has been connected."), std::string::npos);
}

TEST_F(BattleFrame, AJoinerNeverGivenASlotEndsAfterFiveSeconds) {
    startPlay(1, 0, 1);
    runFor(4.9f);
    EXPECT_EQ(console->gameEnded, 0);
    frames(3);
    EXPECT_EQ(console->gameEnded, 1);
    EXPECT_FLOAT_EQ(console->leaveTimer, 3.0f - 2 * console->frameTime);
    ASSERT_FALSE(shownLines().empty());
    EXPECT_EQ(shownLines().back(), "The network connection lost. The game ends.");
    runFor(3.1f);
    EXPECT_TRUE(lastMenuRequest);
}

// The link's health, judged by sender on a window of its last 160 records: which of them came
// after a gap in its numbering.
class LinkHealth : public BattleFrame {
protected:
    void SetUp() override {
        BattleFrame::SetUp();
        clearPlayerSlots();
        networkActive = 1;
        pnInit(1);
    }
    void TearDown() override {
        networkActive = 0;
        isSessionHost = 0;
        clearPlayerSlots();
        sendEnabled = 0;
        mySlot = 0;
        BattleFrame::TearDown();
    }
    // A record of slot's waiting, numbered on from its last; a lost one is skipped.
    void arrive(int slot, bool lost) {
        PlayerSlot& s = playerSlots[slot];
        s.active = 1;
        s.dpid = 100 + static_cast<uint32_t>(slot);
        s.waiting = 1;
        s.size = 64;
        sequence[slot] = (sequence[slot] + (lost ? 2 : 1)) & 127;
        s.data[0] = static_cast<uint8_t>(sequence[slot]);
        s.data[1] = 0xff;  // no message type: only the numbering counts
    }
    int sequence[16] = {};
};

TEST_F(LinkHealth, OnlyThisStationsOwnLinkEndsItsGame) {
    const struct {
        const char* what;
        bool host;      // this station hosts (slot 0), else it joined in slot 2
        int lossySlot;  // whose records lose lostOfTen of each ten
        int lostOfTen;
        bool ends;
    } cases[] = {
        {"a joiner losing 30% of the host's records", false, 0, 3, false},
        {"a joiner losing 90% of the host's records", false, 0, 9, true},
        {"a joiner with another joiner's records gapping", false, 1, 9, false},
        {"the host with a joiner's records gapping", true, 1, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayerSlots();
        isSessionHost = c.host ? 1 : 0;
        startPlay(1, 0, c.host ? 0 : 1);
        openChannelAs(c.host ? 0 : 2);
        for (int& n : sequence) n = 0;
        bool sawSign = false;
        int mostGaps = 0;
        for (int i = 0; i < 400 && !console->gameEnded; ++i) {
            if (!c.host) arrive(0, c.lossySlot == 0 && i % 10 < c.lostOfTen);
            if (c.lossySlot != 0) arrive(c.lossySlot, i % 10 < c.lostOfTen);
            frame();
            sawSign = sawSign || console->gapIndicatorTimer > 0.0f;
            mostGaps = std::max(mostGaps, senderGaps[c.lossySlot].gaps);
        }
        EXPECT_EQ(console->gameEnded == 1, c.ends);
        EXPECT_TRUE(sawSign);
        if (c.ends) {
            EXPECT_EQ(shownLines().back(), "The network state is not stable. The game ends.");
        }
        if (c.host) {
            EXPECT_LT(mostGaps, kUnstableGaps) << "the host let go of the failing sender at the limit";
        }
    }
}

// What this station sends: its actor's state on one send timer, at once after a shot, and the
// emblem's chunks first on the same timer.
TEST_F(LinkHealth, TheActorStateGoesOutOnItsTimerAndAtOnceAfterAShot) {
    startPlay(1, 0);
    joinNow();
    console->frameTime = 0.02f;
    for (int slot : {0, 1}) playerSlots[slot].active = 1;
    openChannelAs(0);
    auto states = [&] {
        const std::vector<int> t = sentTypes(0);
        return std::count(t.begin(), t.end(), BMSG_ACTOR_STATE);
    };
    // 0.05 s and the frame that finds it passed: every fourth frame at 50 frames a second.
    frames(40);
    EXPECT_GE(states(), 9);
    EXPECT_LE(states(), 11);
    const auto before = states();
    // A shot goes out in its own frame, however soon after the last state.
    for (int i = 0; i < 8; ++i) {
        const auto atShot = states();
        actor(0).firedThisFrame = 1;  // as the actor update leaves a frame in which it fired
        console->sendBattleMessages();
        EXPECT_EQ(states(), atShot + 1) << i;
    }
    EXPECT_GE(states(), before + 8);

    // A new emblem goes out whole, a chunk a period, and the state keeps its period meanwhile,
    // however often the emblem is asked for again.
    ActorType& type = console->stage.actorType[0];
    type.isEmblemChanged = 1;
    type.emblemSendPosition = 0;
    openChannelAs(0);  // the history counts from here (it holds 128 records)
    int n = 0;
    for (; n < 200 && type.emblemSendPosition < ActorType::kEmblemPixelCount; ++n) frame();
    std::vector<int> t = sentTypes(0);
    EXPECT_EQ(std::count(t.begin(), t.end(), BMSG_EMBLEM), 24);
    EXPECT_GE(states(), 22) << "the emblem's chunks took the state's periods";
    openChannelAs(0);
    for (int i = 0; i < 90; ++i) {
        type.emblemSendPosition = 0;  // as a peer's status asking for it does
        frame();
    }
    t = sentTypes(0);
    EXPECT_GE(states(), 20);
    EXPECT_LE(std::count(t.begin(), t.end(), BMSG_EMBLEM), 23) << "a chunk a period at most";
    closeChannel();
}

// The team bar's counts take in a station from the frame its first record arrives, a joiner
// that has not picked a team as a spectator, and let go of it when its link goes, on the host
// and on a joiner alike.
TEST_F(LinkHealth, TheTeamCountsTakeInAStationFromItsFirstRecord) {
    const struct {
        const char* what;
        int local;     // this station's slot: 0 hosts
        int arriving;  // the slot whose station arrives
        bool inRed;    // this station's player has picked red first
    } cases[] = {
        {"the host, before any team pick", 0, 1, false},
        {"the host playing in red", 0, 2, true},
        {"a joiner whose host's first record comes after its own first frame", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayerSlots();
        isSessionHost = c.local == 0 ? 1 : 0;
        startPlay(1, 1, c.local == 0 ? 0 : 1);
        openChannelAs(c.local);  // a joiner takes its slot in its first frame
        playerSlots[c.local].active = 1;
        for (int& n : sequence) n = 0;
        if (c.inRed) joinNow();
        frames(2);
        ASSERT_EQ(console->spectatorCount, c.inRed ? 0 : 1);
        ASSERT_EQ(console->teamMemberCount[0], c.inRed ? 1 : 0);

        // A station's first record: its connection, or any other (a status) as a joiner sees
        // its host's.
        arrive(c.arriving, false);
        BattleMessage m;
        if (c.local == 0) {
            EventFields f;
            f.slot = static_cast<uint8_t>(c.arriving);
            std::snprintf(f.name, sizeof f.name, "Bea");
            writeEvent(BMSG_CONNECTED, f, m);
        } else {
            StatusFields f;
            f.slot = 0;
            f.map = f.nextMap = f.gameType = f.nextGameType = -1;
            f.missionTime = 5;
            writeStatus(f, m);
        }
        std::memcpy(playerSlots[c.arriving].data + 1, m.bytes + 1, kBattleMessageSize - 1);
        frame();
        EXPECT_EQ(console->spectatorCount, c.inRed ? 1 : 2) << "counted in the frame it arrived";
        EXPECT_EQ(console->teamMemberCount[0], c.inRed ? 1 : 0);
        EXPECT_EQ(console->teamMemberCount[1], 0);

        // Its link gone without a word: the next frame counts it no more.
        playerSlots[c.arriving] = PlayerSlot{};
        frame();
        EXPECT_EQ(console->spectatorCount, c.inRed ? 0 : 1) << "gone";
        closeChannel();
    }
}

// Every station's waiting record is taken in the frame, whatever its slot.
TEST_F(LinkHealth, TheRecordsOfEveryStationAreTakenInOneFrame) {
    startPlay(1, 0);
    for (int slot = 1; slot < Stage::kPlayerCount; ++slot) {
        PlayerSlot& s = playerSlots[slot];
        s.active = 1;
        s.dpid = 100 + static_cast<uint32_t>(slot);
        s.waiting = 1;
        s.size = 64;
        s.data[0] = static_cast<uint8_t>(slot * 3);
        s.data[1] = 0;
    }
    frame();
    for (int slot = 1; slot < Stage::kPlayerCount; ++slot) {
        EXPECT_EQ(playerSlots[slot].waiting, 0) << slot;
        EXPECT_EQ(sequenceNumbers[slot], slot * 3 + 1) << slot;
    }
}

}  // namespace
