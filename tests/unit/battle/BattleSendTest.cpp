// The senders and the event queue: what is due, what each record carries, and the recording.
#include "tests/unit/battle/BattleNetFixture.h"

namespace {

// Exercises the battle's senders by setting up stage and request state, calling one sender and
// decoding the last record that went out. SetUp makes the local player known before placing its
// actor, because the tests read and change that actor straight away. Most sends have side effects
// as well as output: they clear the request, hit or position that was reported, so the tests check
// the state left behind along with the record's fields.
class BattleSend : public BattleNet {
protected:
    void SetUp() override {
        BattleNet::SetUp();
        knowPlayer(kLocal, 0, "Local");
        stage().addLocalActorBy(kLocal, -1, kLocal, ActorInit{kLocal, 0, {1234.0f, 50.0f, -99.0f}, 0.0f, 900.0f});
        // A fatal failure here makes the test framework skip the test body, so no test works on an
        // unplaced actor.
        ASSERT_TRUE(stage().isActorUsedBy(kLocal));
    }
    StatusFields sentStatus() { return readStatus(lastSent()); }
    // Sending the status clears this flag, so a test calls this again before each status it
    // expects.
    void dueStatus() { c().statusRequests[kLocal].sendStatus = 1; }
};

TEST_F(BattleSend, StatusGoesOnlyWhenDueAndAsksOnlyActivePeers) {
    c().statusRequests[0].askEntry = 1;
    c().statusRequests[5].askEntry = 1;
    c().statusRequests[5].askEmblem = 1;
    // Not due yet: the call must return without sending, counting or using up the waiting
    // requests.
    c().sendStatusBy(kLocal);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(c().sentMessageCount, 0);
    EXPECT_EQ(c().statusRequests[0].askEntry, 1);

    for (int round = 0; round < 3; ++round) {
        dueStatus();
        c().sendStatusBy(kLocal);
        // Slot 0's request goes out as bit 0 (mask 1) in the first round and is then spent, so
        // later rounds carry 0. Slot 5 is inactive, so its request waits instead of being lost.
        EXPECT_EQ(sentStatus().askEntryMask, round == 0 ? 1u : 0u) << round;
        EXPECT_EQ(sentStatus().askEmblemMask, 0u);
        EXPECT_EQ(c().statusRequests[5].askEntry, 1);
    }
    EXPECT_EQ(c().statusRequests[kLocal].sendStatus, 0);
    playerSlots[5].active = 1;
    dueStatus();
    c().sendStatusBy(kLocal);
    // Once slot 5 is active, both waiting requests go out in the same status, each as bit 5 (32)
    // of its own mask.
    EXPECT_EQ(sentStatus().askEntryMask, 1u << 5);
    EXPECT_EQ(sentStatus().askEmblemMask, 1u << 5);
    EXPECT_EQ(c().statusRequests[5].askEntry, 0);
    EXPECT_EQ(c().sentMessageCount, 4);
}

TEST_F(BattleSend, StatusCarriesTheMapCycleOnlyOutsideTheResultPhase) {
    c().mapCycleCount = 2;
    // Index 1 picks the cycle entry sent as the current map and type. The stage's own map number,
    // 7, travels in a separate field, so the values differ to expose a mix-up.
    c().mapCycleIndex = 1;
    c().mapCycle[1].map = 2;
    c().mapCycle[1].gameType = 3;
    c().nextMapIndex = 0;
    c().nextGameType = 1;
    stage().mapNumber = 7;
    stage().missionTime = 42;
    stage().lastTakenItemPoint = 6;
    actor(kLocal).frags = 9;
    dueStatus();
    c().sendStatusBy(kLocal);
    StatusFields f = sentStatus();
    EXPECT_EQ(f.slot, kLocal);
    EXPECT_EQ(f.map, 2);
    EXPECT_EQ(f.nextMap, 0);
    EXPECT_EQ(f.gameType, 3);
    EXPECT_EQ(f.nextGameType, 1);
    EXPECT_EQ(f.stageMap, 7);
    EXPECT_EQ(f.missionTime, 42);
    EXPECT_EQ(f.frags, 9);
    EXPECT_EQ(f.takenItemPoint, 6);
    // Sending resets the taken item point to -1, so one pickup is not reported again by the next
    // status.
    EXPECT_EQ(stage().lastTakenItemPoint, -1);
    // The integrity bytes go out as 0.
    for (int i = 43; i < 64; ++i) EXPECT_EQ(lastSent().bytes[i], 0) << i;

    // Either condition alone drops the cycle: no entries at all, or two entries while the result
    // timer is running.
    const struct {
        int32_t cycles;
        float resultTimer;
    } without[] = {{0, 0.0f}, {2, 3.0f}};
    for (const auto& w : without) {
        c().mapCycleCount = w.cycles;
        c().resultTimer = w.resultTimer;
        dueStatus();
        c().sendStatusBy(kLocal);
        // Bytes 3 to 8 are filled with 255 when there is no cycle to tell, since 0 is a valid map
        // index.
        for (int i = 3; i <= 8; ++i) EXPECT_EQ(lastSent().bytes[i], 255) << w.cycles << " byte " << i;
    }
}

TEST_F(BattleSend, EventsLeaveInOrderOneSlotPerTypeTheNewestWinning) {
    c().queueChatEventBy(kLocal, "first words", -1);
    c().queueChatEventBy(kLocal, "second words", 1);
    c().queueConnectedEventBy(kLocal, "Local");
    c().queueFragLimitEvent();
    std::vector<uint8_t> types;
    // The cap of 10 ends the loop even if the pending flag never clears.
    for (int n = 0; n < 10 && c().events.hasPendingEvents; ++n) {
        c().sendEvents();
        types.push_back(lastSent().type());
        if (lastSent().type() == BMSG_CHAT) {
            EventFields f;
            ASSERT_TRUE(readEvent(lastSent(), f));
            EXPECT_STREQ(f.text, "second words");
            EXPECT_EQ(f.team, 1);
        }
        if (lastSent().type() == BMSG_FRAG_LIMIT) {
            EXPECT_EQ(lastSent().bytes[2], kEventMarker);
        }
    }
    // Four queued events give three records, as the second chat replaced the first. The order is
    // fixed by type: the frag limit was queued last but leaves first.
    EXPECT_EQ(types, (std::vector<uint8_t>{BMSG_FRAG_LIMIT, BMSG_CHAT, BMSG_CONNECTED}));
    EXPECT_EQ(c().events.hasPendingEvents, 0);

    c().queueConnectedEventBy(kLocal, "Local");
    c().queueFragLimitEvent();
    c().sendEvents();
    EXPECT_EQ(lastSent().type(), BMSG_FRAG_LIMIT);
    // One call sends one event, and the flag stays set until the last one has left.
    EXPECT_EQ(c().events.hasPendingEvents, 1);
    c().sendEvents();
    EXPECT_EQ(lastSent().type(), BMSG_CONNECTED);
    EXPECT_EQ(c().events.hasPendingEvents, 0);
}

TEST_F(BattleSend, ActorStateSaturatesAndForgetsVanishedProjectiles) {
    Actor& a = actor(kLocal);
    // Positions go out in tens of units: 400000 would be 40000 and is held at 32767, -5 becomes 0,
    // and 15 is cut to 1.
    a.next.position = Vector3{400000.0f, -5.0f, 15.0f};
    a.next.pitch = -10.0f;
    a.next.forwardFactor = 20.0f;
    a.next.climbFactor = 1.7f;
    a.hasHitEvent = 1;
    a.armor = 0;
    a.lastAttacker = 3;
    a.lastDamageValue = 7;
    const int live = stage().bulletPool.take();
    const int gone = stage().bulletPool.take();
    ASSERT_GE(gone, 0);
    BulletInfo& b = stage().bulletPool[live];
    b.hitActor = 4;
    b.head = Vector3{100.0f, 200.0f, 300.0f};
    // An age of 2 is past the flight time of 1, which marks the projectile as arrived.
    b.age = 2.0f;
    b.flightTime = 1.0f;
    b.hitPlane = nullptr;
    stage().bulletPool.free(gone);
    a.shotBullet[0] = live;
    // The actor still holds the index of a freed projectile. The send must notice this, report no
    // flags and reset the index to -1, while the live one keeps its index.
    a.shotBullet[1] = gone;
    a.networkShot[0].isFired = 1;

    c().sendActorStateBy(kLocal);
    const ActorStateFields f = readActorState(lastSent());
    EXPECT_EQ(f.actor, kLocal);
    EXPECT_EQ(f.x, 32767);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.z, 1);
    EXPECT_EQ(f.pitch, 255);
    EXPECT_EQ(f.speed[0], 127);
    EXPECT_EQ(f.blend[0], 15);
    // Armor 0 adds the destroyed flag, and the attacker's slot, 3, shares the byte with the flags.
    EXPECT_EQ(f.hitReport, kHitReported | kHitDestroyed | 3);
    EXPECT_EQ(f.hitWeapon, 7);
    EXPECT_EQ(a.hasHitEvent, 0);
    EXPECT_EQ(f.guided[0].flags, GUIDED_ACTIVE | GUIDED_FIRED | GUIDED_AT_ACTOR | GUIDED_ARRIVED);
    EXPECT_EQ(f.guided[0].target, 4);
    EXPECT_EQ(f.guided[0].z, 30);
    EXPECT_EQ(a.networkShot[0].isFired, 0);
    EXPECT_EQ(f.guided[1].flags, 0);
    EXPECT_EQ(a.shotBullet[1], -1);
    EXPECT_EQ(a.shotBullet[0], live);

    // The hit went out once.
    c().sendActorStateBy(kLocal);
    EXPECT_EQ(readActorState(lastSent()).hitReport, 0);
}

TEST_F(BattleSend, APlayerWithoutAnEmblemSendsOneEmptyChunk) {
    ActorType& type = stage().actorType[kLocal];
    type.hasEmblem = 0;
    type.isEmblemChanged = 0;
    type.emblemSendPosition = 0;
    c().sendEmblemBy(kLocal);
    // A first pixel of -1 stands for no emblem, and the position jumps to the end so that the
    // transfer counts as finished.
    EXPECT_EQ(readEmblem(lastSent()).firstPixel, -1);
    EXPECT_EQ(type.emblemSendPosition, ActorType::kEmblemPixelCount);

    type.hasEmblem = 1;
    type.emblemSendPosition = 368;
    // The stored emblem takes four bytes a pixel, so pixel 368 starts at byte 1472, while the
    // record carries three colour values.
    type.emblem[368 * 4] = 11;
    type.emblem[368 * 4 + 3] = 255;
    c().sendEmblemBy(kLocal);
    const EmblemFields e = readEmblem(lastSent());
    EXPECT_EQ(e.firstPixel, 368);
    EXPECT_EQ(e.rgb[0][0], 11);
    EXPECT_EQ(type.emblemSendPosition, ActorType::kEmblemPixelCount);
}

TEST_F(BattleSend, ItemTimersCountTensOfSecondsFromOne) {
    // The value is the whole tens of seconds plus one, at most 15: 9.9 gives 1, 10 gives 2, 139
    // gives 14, and 140 and beyond give 15. Starting from one leaves 0 free for points with no
    // timer running.
    const float clocks[] = {0.0f, 9.9f, 10.0f, 139.0f, 140.0f, 1e9f};
    const uint8_t expected[] = {1, 1, 2, 14, 15, 15};
    stage().numOfItemPoint = 8;
    for (int i = 0; i < 6; ++i) stage().itemPoint[i] = ItemPoint{1, 0, 0, {}, 0, 0, kItemTaken, clocks[i]};
    stage().itemPoint[6] = ItemPoint{1, 0, 0, {}, 0, 0, kItemPresent, 50.0f};
    // A first field of -1 gives 0 even though the state says taken and the clock runs.
    stage().itemPoint[7] = ItemPoint{-1, 0, 0, {}, 0, 0, kItemTaken, 50.0f};
    c().sendItemTimers();
    const ItemTimerFields f = readItemTimers(lastSent());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.value[i], expected[i]) << clocks[i];
    EXPECT_EQ(f.value[6], 0);
    EXPECT_EQ(f.value[7], 0);
}

TEST_F(BattleSend, EntryCarriesTheSetUpAndGoesOnlyWhenDue) {
    c().sendPlayerEntryBy(kLocal);
    EXPECT_TRUE(sent().empty());
    // Changed after the set-up, so the 14 in the record shows that the level is read from the
    // actor at sending time.
    actor(kLocal).level = 14;
    c().statusRequests[kLocal].sendEntry = 1;
    c().sendPlayerEntryBy(kLocal);
    PlayerEntryFields f;
    ASSERT_TRUE(readPlayerEntry(lastSent(), f));
    EXPECT_STREQ(f.name, "Local");
    EXPECT_EQ(f.slot, kLocal);
    EXPECT_EQ(f.level, 14);
    EXPECT_EQ(f.part[0], 2);
    EXPECT_EQ(f.item[0], 3);
    EXPECT_EQ(f.item[2], 0);
    EXPECT_EQ(c().statusRequests[kLocal].sendEntry, 0);
}

// What this station sends is recorded with its slot, also when the channel may not send.
TEST_F(BattleSend, EverySentRecordIsRecordedWithTheLocalSlot) {
    startRecording();
    sendEnabled = 0;
    c().autoPlayClock = 2.5f;
    c().sendActorStateBy(kLocal);
    c().sendItemTimers();
    EXPECT_TRUE(sent().empty());
    // Messages are counted even when the channel is closed, so this count does not tell how many
    // really left.
    EXPECT_EQ(c().sentMessageCount, 2);
    const auto records = recorded();
    // Stops here on a wrong count, since the last check indexes the second record.
    ASSERT_EQ(records.size(), 2u);
    for (const AutoPlayRecord& r : records) {
        EXPECT_EQ(r.slot, kLocal);
        EXPECT_EQ(r.length, 64);
        EXPECT_FLOAT_EQ(r.clock, 2.5f);
    }
    EXPECT_EQ(records[1].message[1], BMSG_ITEM_TIMERS);
}

}  // namespace
