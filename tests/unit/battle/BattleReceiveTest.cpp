// The receiver: the common steps, what each type changes, and what a station may not say.
#include <functional>
#include <string>

#include "tests/unit/battle/BattleNetFixture.h"

namespace {

// Drives the Console's receiver as the joiner in slot 1, with the host in slot 0 and a rival in
// slot 2. Each test fills a fields struct, has it written into a 64-byte message, hands that to
// the receiver under a chosen sender slot and then checks the game state. Where a message has to
// be refused, the whole Console is compared byte by byte before and after, so a partly applied
// message shows up too. The tests start in play with the mission clock at 60, past the
// thirty-second limit that some host messages depend on.
constexpr int kRival = 2;

// Positions are given in message units, tens of game units, so 10 arrives as 100.0. The slot has
// to fit the four bits the message keeps for it.
ActorStateFields aliveAt(int slot, int16_t x, int16_t y, int16_t z) {
    ActorStateFields f;
    f.actor = static_cast<uint8_t>(slot);
    f.isAlive = 1;
    f.x = x;
    f.y = y;
    f.z = z;
    return f;
}

class BattleReceive : public BattleNet {
protected:
    // The base set-up comes first because it makes the Console and clears the player slots; a
    // rival entered before it would be lost. Host and rival get their set-ups here, since a state
    // from a player without one only leads to a request for its entry.
    void SetUp() override {
        BattleNet::SetUp();
        playerSlots[kRival].active = 1;
        knowPlayer(0, 0, "Host");
        knowPlayer(kRival, 1);
        stage().missionTime = 60;
    }
};

TEST_F(BattleReceive, OnlyWholeRecordsAreRecordedAndApplied) {
    startRecording();
    const BattleMessage m = stateOf(aliveAt(kRival, 10, 20, 30));
    // One byte short, one byte long, empty and negative: the length has to be exactly 64, and a
    // wrong one leaves neither a change nor a record.
    for (int length : {63, 65, 0, -1}) {
        const auto before = snapshot();
        receive(kRival, m, length);
        EXPECT_TRUE(changedBytes(before, snapshot()).empty()) << length;
    }
    EXPECT_TRUE(recorded().empty());
    EXPECT_FALSE(stage().isActorUsedBy(kRival));

    receive(kRival, m);
    EXPECT_TRUE(stage().isActorUsedBy(kRival));
    // A record that is then refused is recorded all the same, with the slot it came from.
    receive(5, m);
    // Six calls leave two records. The four wrong lengths are absent, and the second record keeps
    // sender 5 although the message itself names the rival.
    const auto records = recorded();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].slot, kRival);
    EXPECT_EQ(records[1].slot, 5);
    EXPECT_EQ(std::memcmp(records[1].message, m.bytes, 64), 0);
}

TEST_F(BattleReceive, LoadingTakesOnlyTheHostStatusAndSwitchesToItsMap) {
    // Mode 1 is loading. With the waiting flag set, the host's status decides which map gets
    // loaded.
    c().mode = 1;
    c().isWaitingForStageInfo = 1;
    const auto before = snapshot();
    receive(kRival, stateOf(aliveAt(kRival, 10, 20, 30)));
    EXPECT_TRUE(changedBytes(before, snapshot()).empty());

    c().mapCycleCount = 0;
    StatusFields f;
    f.slot = 0;
    f.map = 2;
    f.nextMap = 1;
    f.gameType = 3;
    f.nextGameType = 4;
    // A clock of 5 would be too early for a map switch in play; a station that is waiting for the
    // stage info switches anyway.
    f.missionTime = 5;
    f.frags = 7;
    receive(0, statusOf(f));
    EXPECT_EQ(gameSettings.map, 2);
    EXPECT_EQ(c().nextMapIndex, 1);
    EXPECT_EQ(c().nextGameType, 4);
    // The mode stays at loading but its frame count is back at 0, so loading begins again, now
    // with map 2 of the fixture's table, Canyon.
    EXPECT_EQ(c().mode, 1);
    EXPECT_EQ(c().modeFrameCount, 0);
    EXPECT_EQ(c().isWaitingForStageInfo, 0);
    EXPECT_NE(std::string(c().stageName).find("Canyon"), std::string::npos) << c().stageName;
    // The switch applies nothing else of the message.
    EXPECT_EQ(actor(0).frags, 0);
}

TEST_F(BattleReceive, HostMapSwitchesOnlyWhenWaitingOrPastThirtySeconds) {
    StatusFields f;
    f.slot = 0;
    f.map = 1;
    f.gameType = 0;
    f.nextMap = 2;
    f.nextGameType = 1;
    f.frags = 3;
    // The two sides of the limit: 30 is not yet enough, 31 is.
    for (int clock : {30, 31}) {
        SCOPED_TRACE(clock);
        // Map and mode are put back on each pass, so the second clock does not inherit what the
        // first one did.
        gameSettings.map = 0;
        c().mode = 2;
        f.missionTime = clock;
        receive(0, statusOf(f));
        EXPECT_EQ(gameSettings.map, clock > 30 ? 1 : 0);
        EXPECT_EQ(c().mode, clock > 30 ? 1 : 2);
        // The next map and the clock are taken from the message in both passes; the limit holds
        // back the switch alone.
        EXPECT_EQ(c().nextMapIndex, 2);
        EXPECT_EQ(stage().missionTime, clock);
    }
}

TEST_F(BattleReceive, ActorStateOfAnUnknownPlayerAsksForItsEntry) {
    const int stranger = 6;
    const auto before = snapshot();
    receive(stranger, stateOf(aliveAt(stranger, 10, 20, 30)));
    EXPECT_FALSE(stage().isActorUsedBy(stranger));
    // The request is noted under the stranger's slot, while the sending is noted under this
    // station's own, as the asks travel in the masks of its own status.
    EXPECT_EQ(c().statusRequests[stranger].askEntry, 1);
    EXPECT_EQ(c().statusRequests[kLocal].sendStatus, 1);
    // Only the requests change, and the stranger's budget for asks.
    auto within = [&](size_t at, const auto& field) {
        // Offsets count from the start of the Console, and a field's range excludes the byte after
        // its end.
        return at >= offsetOf(field) && at < offsetOf(field) + sizeof field;
    };
    // Going through each changed byte also catches a stray write into the stranger's actor, which
    // a check of chosen fields would miss.
    for (size_t at : changedBytes(before, snapshot()))
        EXPECT_TRUE(within(at, c().statusRequests) || within(at, c().peerLedgers)) << at;
}

TEST_F(BattleReceive, ActorStateDecodesMotionAndANewSpawnReAddsTheActor) {
    // The values are picked so that each conversion shows: 100 becomes 1000.0, a speed of -7
    // becomes -0.7, a blend of 15 becomes 1.0, and a third angle of 255 is a whole turn and so 0.
    ActorStateFields f = aliveAt(kRival, 100, -20, 3000);
    f.pitch = 255;
    f.yaw = 200;
    f.speed[0] = -7;
    f.blend[0] = 15;
    f.thirdAngle = 255;
    f.weaponField = 2;
    receive(kRival, stateOf(f));
    ASSERT_TRUE(stage().isActorUsedBy(kRival));
    Actor& a = actor(kRival);
    EXPECT_FLOAT_EQ(a.network.position.x, 1000.0f);
    EXPECT_FLOAT_EQ(a.network.position.y, -200.0f);
    EXPECT_FLOAT_EQ(a.network.pitch, -14.0625f);  // wrapped as yaw is
    // 200 steps of 14.0625 are 2812.5, more than half a turn, so the yaw comes out as -787.5.
    EXPECT_FLOAT_EQ(a.network.yaw, 2812.5f - 3600.0f);
    EXPECT_FLOAT_EQ(a.network.forwardFactor, -0.7f);
    EXPECT_NEAR(a.network.climbFactor, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(a.network.bodyLean, 0.0f);
    // The weapon field was sent as 2 and arrives one lower.
    EXPECT_EQ(a.networkFire, 1);
    EXPECT_EQ(a.flags & ACTOR_ODD_SERIAL, 0);

    // The same spawn moves it on; another parity means it was spawned anew at the sent place.
    a.current.position = Vector3{1.0f, 2.0f, 3.0f};
    // With the parity unchanged only the network position gets the new place; the current position
    // stays where the test put it.
    receive(kRival, stateOf(aliveAt(kRival, 500, 0, 0)));
    EXPECT_FLOAT_EQ(a.current.position.x, 1.0f);
    f = aliveAt(kRival, 500, 0, 0);
    f.flags = ACTOR_ODD_SERIAL;
    // The flag now differs from the one the actor holds, so the actor is taken out and added again
    // at 500 * 10 = 5000.
    receive(kRival, stateOf(f));
    ASSERT_TRUE(stage().isActorUsedBy(kRival));
    EXPECT_FLOAT_EQ(a.current.position.x, 5000.0f);
    EXPECT_EQ(a.flags & ACTOR_ODD_SERIAL, ACTOR_ODD_SERIAL);
    // Respawned dead: removed and not added.
    f.flags = 0;
    f.isAlive = 0;
    // Clearing the flag turns the parity once more, so this counts as another spawn, not as an
    // update of the living mech.
    receive(kRival, stateOf(f));
    EXPECT_FALSE(stage().isActorUsedBy(kRival));
}

TEST_F(BattleReceive, LimitEventsEndTheBattleOnceAndOnlyAfterThirtySeconds) {
    // Each limit type with the end code it must leave behind.
    const struct {
        uint8_t type;
        int32_t code;
    } limits[] = {{BMSG_FRAG_LIMIT, 0}, {BMSG_TIME_LIMIT, 1}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.type);
        // An end code of -1 and a result phase of 0 stand for a battle still running. Both types
        // need that start, or the second would find the battle already over.
        c().endCode = -1;
        c().resultPhase = 0;
        c().resultTimer = 0.0f;
        // Exactly 30 is still too early; the event is dropped, not kept for later.
        stage().missionTime = 30;
        receive(0, eventOf(l.type, markedEvent()));
        EXPECT_EQ(c().endCode, -1);
        EXPECT_EQ(c().resultPhase, 0);
        stage().missionTime = 31;
        receive(0, eventOf(l.type, markedEvent()));
        EXPECT_EQ(c().endCode, l.code);
        EXPECT_EQ(c().resultPhase, 1);
        EXPECT_FLOAT_EQ(c().resultTimer, 10.0f);
        // Moving the timer off its starting value makes a repeated event visible: if it counted
        // again, the timer would be back at 10.
        c().resultTimer = 4.0f;
        receive(0, eventOf(l.type, markedEvent()));
        EXPECT_FLOAT_EQ(c().resultTimer, 4.0f);
    }
    // Without the marker it is not an event.
    c().endCode = -1;
    c().resultPhase = 0;
    // The clock is still 31 from the loop, so the missing marker is the one thing that stops this
    // event.
    EventFields unmarked;
    receive(0, eventOf(BMSG_FRAG_LIMIT, unmarked));
    EXPECT_EQ(c().endCode, -1);
}

TEST_F(BattleReceive, TeamGameWinnerComesFromTheTeamFrags) {
    stage().isTeamGame = 1;
    // Equal team frags give no winner, -1. Otherwise the winner is the index of the team with
    // more: 6 to 5 gives 0, 2 to 9 gives 1.
    const struct {
        int16_t red, blue;
        int32_t winner;
    } cases[] = {{5, 5, -1}, {6, 5, 0}, {2, 9, 1}};
    for (const auto& k : cases) {
        c().endCode = -1;
        c().resultPhase = 0;
        stage().teamFragCount[0] = k.red;
        stage().teamFragCount[1] = k.blue;
        // The clock of 60 from the set-up lets the time limit through.
        receive(0, eventOf(BMSG_TIME_LIMIT, markedEvent()));
        EXPECT_EQ(c().winnerTeam, k.winner) << k.red << ":" << k.blue;
    }
}

TEST_F(BattleReceive, ServerEndLeavesOnceAndCountdownRestarts) {
    c().endCode = -1;
    receive(0, eventOf(BMSG_SERVER_END, markedEvent()));
    EXPECT_EQ(c().endCode, 2);
    EXPECT_EQ(c().gameEnded, 1);
    EXPECT_EQ(c().serverEndedGame, 1);
    EXPECT_FLOAT_EQ(c().leaveTimer, 3.0f);
    // As with the result timer, a changed value shows that the second message does not start the
    // three seconds again.
    c().leaveTimer = 1.0f;
    receive(0, eventOf(BMSG_SERVER_END, markedEvent()));
    EXPECT_FLOAT_EQ(c().leaveTimer, 1.0f);
    // The countdown is accepted even though the game has already been marked as ended.
    receive(0, eventOf(BMSG_COUNTDOWN, markedEvent()));
    EXPECT_FLOAT_EQ(c().restartCountdown, 5.0f);
}

TEST_F(BattleReceive, ItemTimersApplyOnceAndAReplayedStatusTakesNoItem) {
    stage().numOfItemPoint = 3;
    // Points 0 and 1 hold an item and start out present; the -1 leaves point 2 without one.
    for (int i = 0; i < 3; ++i) stage().itemPoint[i] = ItemPoint{i == 2 ? -1 : 1, 0, 0, {}, 0, 0, kItemPresent, 0};
    ItemTimerFields t;
    t.value[0] = 3;
    t.value[2] = 5;  // a point without an item stays as it is
    BattleMessage m;
    writeItemTimers(t, m);
    receive(0, m);
    EXPECT_EQ(stage().itemPoint[0].state, kItemTaken);
    // A timer value counts in tens: 3 becomes 30.0. Point 1 was sent 0 and so stays present.
    EXPECT_FLOAT_EQ(stage().itemPoint[0].timer, 30.0f);
    EXPECT_EQ(stage().itemPoint[1].state, kItemPresent);
    EXPECT_EQ(stage().itemPoint[2].state, kItemPresent);
    EXPECT_EQ(c().itemTimersReceived, 1);
    // The timers have been received once by now, so a second message that gives point 0 a 0 leaves
    // it taken.
    t.value[0] = 0;
    writeItemTimers(t, m);
    receive(0, m);
    EXPECT_EQ(stage().itemPoint[0].state, kItemTaken);

    // A DAMAGE AMP the rival's mech came near: a replay's status takes it not, a live one does.
    stage().itemPoint[1].type = 20;
    StatusFields f;
    f.slot = kRival;
    // -1 leaves the map and game type fields unset, so the status carries the taken item alone.
    f.map = f.nextMap = f.gameType = f.nextGameType = -1;
    f.takenItemPoint = 1;
    // Play kind 3 is the replay; 1, set below, is the live game the fixture starts with.
    c().playKind = 3;
    stage().itemPointsNeared[kRival][0] = 2;
    receive(kRival, statusOf(f));
    EXPECT_EQ(stage().itemPoint[1].state, kItemPresent);
    c().playKind = 1;
    // Set again so that the live case starts from the same state as the replayed one, whatever the
    // first status did to it.
    stage().itemPointsNeared[kRival][0] = 2;
    receive(kRival, statusOf(f));
    EXPECT_EQ(stage().itemPoint[1].state, kItemTaken);
    EXPECT_FLOAT_EQ(stage().itemPoint[1].timer, 0.0f);
}

TEST_F(BattleReceive, EmblemChunksFillPixelsAndAnEmptyEmblemOnlyStartsTheTimer) {
    EmblemFields e;
    e.slot = kRival;
    // A first pixel of -1 says that there is no emblem. The colour is filled in all the same, to
    // show that it is not copied.
    e.firstPixel = -1;
    e.rgb[0][0] = 9;
    BattleMessage m;
    writeEmblem(e, m);
    receive(kRival, m);
    EXPECT_FLOAT_EQ(c().emblemUpdateTimer, 5.0f);
    EXPECT_EQ(stage().actorType[kRival].isEmblemChanged, 0);
    EXPECT_EQ(stage().actorType[kRival].emblem[0], 0);

    // 368 is the highest start the receiver takes; its sixteen pixels run to 383.
    e.firstPixel = 368;
    e.rgb[0][0] = 9;
    e.rgb[1][0] = 0;
    writeEmblem(e, m);
    receive(kRival, m);
    // The message has three bytes a pixel and the emblem four, so pixel 368 starts at byte 1472.
    // px[3] is its alpha and px[7] that of pixel 369.
    const uint8_t* px = &stage().actorType[kRival].emblem[368 * 4];
    EXPECT_EQ(px[0], 9);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[7], 0);  // black is transparent
    EXPECT_EQ(stage().actorType[kRival].isEmblemChanged, 1);
}

TEST_F(BattleReceive, PlayerEntrySetsUpTheRivalAndASpectatorStaysUnused) {
    PlayerEntryFields f;
    std::snprintf(f.name, sizeof f.name, "Newcomer");
    f.character = 3;
    f.team = 4;
    f.level = 12;
    f.slot = 7;
    // Part and item numbers are sent one higher than the index they stand for: part 2 is index 1
    // and item 4 is index 3.
    for (uint8_t& p : f.part) p = 2;
    f.item[0] = 4;
    BattleMessage m;
    writePlayerEntry(f, m);
    playerSlots[7].active = 1;
    receive(7, m);
    const ActorType& type = stage().actorType[7];
    EXPECT_EQ(type.isUsed, 1);
    EXPECT_STREQ(type.name, "Newcomer");
    EXPECT_EQ(type.team, 4);
    EXPECT_EQ(type.partIndex[0], 1);
    EXPECT_EQ(type.itemIndex[0], 3);
    EXPECT_EQ(actor(7).level, 12);
    EXPECT_EQ(actor(7).shownLevel, 12);

    f.slot = 8;
    // Team -1 marks a spectator. The name is still stored, but the set-up is not put to use.
    f.team = -1;
    writePlayerEntry(f, m);
    receive(8, m);
    EXPECT_STREQ(stage().actorType[8].name, "Newcomer");
    EXPECT_EQ(stage().actorType[8].isUsed, 0);
}

// A rival whose round ended after ours sent its old team before its restart and its entry as
// a spectator after: the entry has the last word, also over a state still on its way.
TEST_F(BattleReceive, ASpectatorsEntryTakesItsMechOutOfPlayUntilItNamesATeamAgain) {
    stage().useActorTypeBy(kRival);
    receive(kRival, stateOf(aliveAt(kRival, 100, 0, 0)));
    ASSERT_TRUE(stage().isActorUsedBy(kRival));
    ASSERT_EQ(actor(kRival).team, 1);
    // electKing also recounts the teams and spectators, so it has to run before the count is noted
    // and again after the entry.
    c().electKing();
    const int spectators = c().spectatorCount;

    PlayerEntryFields f;
    std::snprintf(f.name, sizeof f.name, "Rival");
    f.team = -1;
    f.level = 1;
    f.slot = kRival;
    BattleMessage entry;
    writePlayerEntry(f, entry);
    receive(kRival, entry);
    EXPECT_FALSE(stage().isActorUsedBy(kRival));
    EXPECT_EQ(actor(kRival).team, -1);
    c().electKing();
    // The rival was the only player of team 1 here, so the team is left empty.
    EXPECT_EQ(c().teamMemberCount[1], 0);
    EXPECT_EQ(c().spectatorCount, spectators + 1);

    receive(kRival, stateOf(aliveAt(kRival, 200, 0, 0)));
    EXPECT_FALSE(stage().isActorUsedBy(kRival)) << "a late state brings no mech back";
    // The late state is handled like one from an unknown player: no mech, but a request for the
    // entry.
    EXPECT_EQ(c().statusRequests[kRival].askEntry, 1);

    // The entry has to arrive before the state. The other way round, the state would be turned
    // away as the one above was.
    f.team = 1;
    writePlayerEntry(f, entry);
    receive(kRival, entry);
    receive(kRival, stateOf(aliveAt(kRival, 300, 0, 0)));
    EXPECT_TRUE(stage().isActorUsedBy(kRival)) << "back in a team, back in play";
    EXPECT_EQ(actor(kRival).team, 1);
}

// Each type from a station that may not say it changes nothing at all.
TEST_F(BattleReceive, ForgedMessagesChangeNothing) {
    // Starting values that differ from what the forged messages carry, so that one that got
    // through would change a byte: no end yet, an item taken with 40 left on its timer, 2 frags
    // against 40.
    c().endCode = -1;
    stage().numOfItemPoint = 1;
    stage().itemPoint[0] = ItemPoint{1, 0, 0, {}, 0, 0, kItemTaken, 40.0f};
    actor(kRival).frags = 2;

    // Builds a message that is well formed for its type, so the sender, the slot or the pairing of
    // the two is the reason for a refusal.
    auto forged = [](uint8_t type, int slot) {
        BattleMessage m;
        // The marker is set so that an event from the wrong station is not dropped merely for
        // lacking it.
        EventFields e = markedEvent();
        e.slot = static_cast<uint8_t>(slot);
        e.team = 1;
        std::snprintf(e.text, sizeof e.text, "hello");
        std::snprintf(e.name, sizeof e.name, "Mallory");
        switch (type) {
        case BMSG_ACTOR_STATE: writeActorState(aliveAt(slot, 1, 2, 3), m); break;
        case BMSG_STATUS: {
            StatusFields f;
            f.slot = static_cast<uint8_t>(slot);
            f.map = 1;
            f.gameType = 0;
            f.missionTime = 900;
            f.frags = 40;
            f.teamFrags[0] = 99;
            f.askEntryMask = f.askEmblemMask = 0xFFFF;
            writeStatus(f, m);
            break;
        }
        case BMSG_PLAYER_ENTRY: {
            PlayerEntryFields f;
            std::snprintf(f.name, sizeof f.name, "Mallory");
            f.level = 5;
            f.slot = static_cast<uint8_t>(slot);
            writePlayerEntry(f, m);
            break;
        }
        case BMSG_EMBLEM: {
            EmblemFields f;
            f.slot = static_cast<uint8_t>(slot);
            f.rgb[0][0] = 200;
            writeEmblem(f, m);
            break;
        }
        case BMSG_ITEM_TIMERS: writeItemTimers(ItemTimerFields{}, m); break;
        default: writeEvent(type, e, m); break;
        }
        return m;
    };
    // Most rows pair a sender with a slot that is not its own, or let a station other than the
    // host send what only the host may. The local rows show that a message in this station's own
    // name does not overwrite its own state. Slots run from 0 to 15, so 16 is the first one past
    // the end.
    const struct {
        const char* what;
        uint8_t type;
        int sender, slot;
    } cases[] = {
        {"mech of another", BMSG_ACTOR_STATE, kRival, 0},
        {"local mech", BMSG_ACTOR_STATE, kLocal, kLocal},
        {"status of another", BMSG_STATUS, kRival, 0},
        {"local status", BMSG_STATUS, kRival, kLocal},
        {"entry of another", BMSG_PLAYER_ENTRY, 3, kRival},
        {"end not from host", BMSG_SERVER_END, 3, 0},
        {"frag limit not from host", BMSG_FRAG_LIMIT, 3, 0},
        {"time limit not from host", BMSG_TIME_LIMIT, 3, 0},
        {"countdown not from host", BMSG_COUNTDOWN, 3, 0},
        {"item timers not from host", BMSG_ITEM_TIMERS, 3, 0},
        {"cheat of another", BMSG_CHEAT, 3, kRival},
        {"chat of another", BMSG_CHAT, 3, kRival},
        {"chat as this station", BMSG_CHAT, kLocal, kLocal},
        {"connect of another", BMSG_CONNECTED, 3, kRival},
        {"release of another", BMSG_LEFT, 3, kRival},
        {"team of another", BMSG_JOIN_TEAM, 3, kRival},
        {"team change of another", BMSG_CHANGE_TEAM, 3, kRival},
        {"emblem of another", BMSG_EMBLEM, 3, kRival},
        {"slot past the players", BMSG_CHAT, 16, 16},
        {"sender past the players", BMSG_STATUS, 40, 0},
    };
    for (const auto& k : cases) {
        // A new snapshot for each row ties a change to the message that caused it.
        const auto before = snapshot();
        receive(k.sender, forged(k.type, k.slot));
        EXPECT_TRUE(changedBytes(before, snapshot()).empty()) << k.what;
    }
    // The host's own events still count.
    receive(0, forged(BMSG_SERVER_END, 0));
    EXPECT_EQ(c().endCode, 2);
}

// A field out of range drops the whole message.
TEST_F(BattleReceive, OutOfRangeFieldsDropTheWholeMessage) {
    stage().isTeamGame = 1;
    stage().numOfItemPoint = 1;
    stage().itemPoint[0] = ItemPoint{1, 0, 0, {}, 0, 0, kItemPresent, 0};
    knowPlayer(kRival, 1);
    // The rival is put in play first, so that its later states are updates of a living mech and
    // reach the check of the hit report.
    receive(kRival, stateOf(aliveAt(kRival, 0, 0, 0)));
    ASSERT_TRUE(stage().isActorUsedBy(kRival));

    using Edit = std::function<void(BattleMessage&)>;
    // The builders make a good message and then let the edit spoil a byte or a few. The good
    // fields matter: 30 frags and a taken item would show up if anything were applied before the
    // bad field was found.
    auto status = [](Edit edit) {
        StatusFields f;
        f.slot = 0;
        f.map = f.nextMap = f.gameType = f.nextGameType = -1;
        f.frags = 30;
        f.takenItemPoint = 0;
        BattleMessage m;
        writeStatus(f, m);
        edit(m);
        return m;
    };
    auto entry = [](Edit edit) {
        PlayerEntryFields f;
        std::snprintf(f.name, sizeof f.name, "Host");
        f.level = 3;
        f.slot = 0;
        BattleMessage m;
        writePlayerEntry(f, m);
        edit(m);
        return m;
    };
    // The state reports that the host was hit and destroyed by item 1; the edit then replaces just
    // the item.
    auto state = [](Edit edit) {
        ActorStateFields f = aliveAt(kRival, 0, 0, 0);
        f.hitReport = kHitReported | kHitDestroyed | 0;
        f.hitWeapon = 1;
        BattleMessage m;
        writeActorState(f, m);
        edit(m);
        return m;
    };
    auto event = [](uint8_t type, Edit edit) {
        EventFields e;
        e.slot = 0;
        std::snprintf(e.name, sizeof e.name, "Host");
        std::snprintf(e.text, sizeof e.text, "hi");
        BattleMessage m;
        writeEvent(type, e, m);
        edit(m);
        return m;
    };
    // Bad values sit just past a limit where there is one. With three maps, 3 is the first wrong
    // index, and 0xFE is -2. Parts and items are sent one higher than their index, so four records
    // make 5 the first wrong part and ten items make 11 the first wrong item; the hit report has a
    // plain index, where 10 is already too high. Four 0xFF bytes read as a float are not a number.
    // The long fills overwrite a text together with its terminator.
    const struct {
        const char* what;
        int sender;
        BattleMessage message;
    } cases[] = {
        {"map below -1", 0, status([](BattleMessage& m) { m.bytes[3] = 0xFE; })},
        {"map past the maps", 0, status([](BattleMessage& m) { m.bytes[3] = 3; m.bytes[5] = 0; })},
        {"next map past the maps", 0, status([](BattleMessage& m) { m.bytes[4] = 9; })},
        {"game type past 14", 0, status([](BattleMessage& m) { m.bytes[5] = 15; })},
        {"next game type below -1", 0, status([](BattleMessage& m) { m.bytes[6] = 0x80; })},
        {"clock fraction not a number", 0, status([](BattleMessage& m) { std::memset(m.bytes + 13, 0xFF, 4); })},
        {"hit by an item past the table", kRival, state([](BattleMessage& m) { m.bytes[18] = 10; })},
        {"character past 8", 0, entry([](BattleMessage& m) { m.bytes[19] = 9; })},
        {"level 0", 0, entry([](BattleMessage& m) { m.bytes[21] = 0; })},
        {"level 21", 0, entry([](BattleMessage& m) { m.bytes[21] = 21; })},
        {"team past the team slots", 0, entry([](BattleMessage& m) { m.bytes[20] = 5; })},
        {"team below -1", 0, entry([](BattleMessage& m) { m.bytes[20] = 0xFE; })},
        {"head past its table", 0, entry([](BattleMessage& m) { m.bytes[23] = 5; })},
        {"item past its table", 0, entry([](BattleMessage& m) { m.bytes[33] = 11; })},
        {"name without its end", 0, entry([](BattleMessage& m) { std::memset(m.bytes + 2, 'A', 17); })},
        {"cheat code past 4", 0, event(BMSG_CHEAT, [](BattleMessage& m) { m.bytes[3] = 5; })},
        {"chat team past the team slots", 0, event(BMSG_CHAT, [](BattleMessage& m) { m.bytes[60] = 7; })},
        {"chat without its end", 0, event(BMSG_CHAT, [](BattleMessage& m) { std::memset(m.bytes + 3, 'x', 57); })},
        {"connected name without its end", 0,
         event(BMSG_CONNECTED, [](BattleMessage& m) { std::memset(m.bytes + 3, 'x', 17); })},
        {"join team past the team slots", 0, event(BMSG_JOIN_TEAM, [](BattleMessage& m) { m.bytes[3] = 5; })},
        {"change team below -1", 0, event(BMSG_CHANGE_TEAM, [](BattleMessage& m) { m.bytes[3] = 0xF0; })},
        {"emblem index past 368", 0, [] {
             EmblemFields e;
             // A chunk from 369 would reach pixel 384, one past the last pixel of a chunk that
             // starts at 368.
             e.firstPixel = 369;
             BattleMessage m;
             writeEmblem(e, m);
             return m;
         }()},
        {"type past 14", 0, [] {
             BattleMessage m;
             m.bytes[1] = 15;
             return m;
         }()},
    };
    for (const auto& k : cases) {
        const auto before = snapshot();
        receive(k.sender, k.message);
        EXPECT_TRUE(changedBytes(before, snapshot()).empty()) << k.what;
    }
}

TEST_F(BattleReceive, GuidedRecordsNamingNothingHereStayInactive) {
    ActorStateFields f = aliveAt(kRival, 0, 0, 0);
    // The target's meaning depends on the flags: an actor's slot with GUIDED_AT_ACTOR, otherwise a
    // plane of the stage. Records 1 and 2 name one of each that does not exist here; kActorCount
    // is the first slot past the pool.
    f.guided[0] = GuidedRecord{GUIDED_ACTIVE | GUIDED_AT_ACTOR | GUIDED_FIRED, 3, 10, 20, 30};
    f.guided[1] = GuidedRecord{GUIDED_ACTIVE | GUIDED_AT_ACTOR, Stage::kActorCount, 0, 0, 0};
    f.guided[2] = GuidedRecord{GUIDED_ACTIVE, 60000, 0, 0, 0};
    f.guided[3] = GuidedRecord{GUIDED_ACTIVE | GUIDED_ARRIVED, 0, 1, 1, 1};
    // A bad guided record does not drop the message as other fields out of range do. It only
    // leaves its own shot inactive, and the records after it are still read.
    receive(kRival, stateOf(f));
    const NetworkShot* shot = actor(kRival).networkShot;
    EXPECT_EQ(shot[0].isActive, 1);
    EXPECT_EQ(shot[0].isFired, 1);
    EXPECT_EQ(shot[0].hitActor, 3);
    // End points use the same unit as positions: 30 becomes 300.0.
    EXPECT_FLOAT_EQ(shot[0].endPoint.z, 300.0f);
    EXPECT_EQ(shot[1].isActive, 0);
    EXPECT_EQ(shot[2].isActive, 0);
    EXPECT_EQ(shot[3].isActive, 1);
    // Target 0 without the actor flag names no plane and is kept as -1. The shot itself stays
    // active, and GUIDED_ARRIVED marks it as ended.
    EXPECT_EQ(shot[3].hitPlaneIndex, -1);
    EXPECT_EQ(shot[3].isEnded, 1);
    EXPECT_EQ(shot[4].isActive, 0);
}

// A joiner the host has not given a slot yet reads what it is asked without writing anywhere.
TEST_F(BattleReceive, AStationWithoutASlotTakesAsksWithoutWritingThroughIt) {
    // Used as an index, -1 would reach the memory in front of the arrays, so code that touches
    // this station's own entry has to check for it first.
    c().localPlayerIndex = -1;
    stage().localActorIndex = -1;
    StatusFields f;
    f.slot = kRival;
    f.map = f.nextMap = f.gameType = f.nextGameType = -1;
    // Asks in every bit, so whichever one stands for this station, the request finds it without a
    // slot to answer for.
    f.askEntryMask = f.askEmblemMask = 0xFFFFFFFFu;
    f.playSeconds = 4;
    receive(kRival, statusOf(f));
    // The rest of the status is still applied; having no slot is no reason to drop what others say
    // about themselves.
    EXPECT_EQ(actor(kRival).playSeconds, 4);
    // The request for the stranger's entry is still noted under slot 6, although there is no local
    // slot to note the sending under.
    receive(6, stateOf(aliveAt(6, 0, 0, 0)));
    EXPECT_EQ(c().statusRequests[6].askEntry, 1);
    EventFields e;
    e.slot = kRival;
    std::snprintf(e.name, sizeof e.name, "Again");
    receive(kRival, eventOf(BMSG_CONNECTED, e));
    EXPECT_STREQ(actor(kRival).name, "Again");
}

}  // namespace
