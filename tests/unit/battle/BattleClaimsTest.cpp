// What another station's records make this one believe and do: a station is believed about
// its own mech only (its falls, its pick-ups, its clocks), the scores here are the falls this
// station credited, and every answer a record asks for is charged to the asker.
#include <functional>
#include <string>

#include "battle/BattleRules.h"
#include "tests/unit/battle/BattleNetFixture.h"
#include "world/ComponentRecords.h"

namespace {

constexpr int kHost = 0;
constexpr int kRival = 2;
constexpr int kThird = 3;
// The items knowPlayer gives: item slot 0 holds item 2, slot 1 item 3.
constexpr uint8_t kRifle = 2;
constexpr uint8_t kCannon = 3;

class BattleClaims : public BattleNet {
protected:
    void SetUp() override {
        BattleNet::SetUp();
        // Chests with armour, so that a mech stands until its station says it fell.
        for (int i = 0; i < kParts; ++i) {
            const int32_t armor = 500;
            std::memcpy(stage().actorChestInfo.records[i].bytes + 4 * chestWord::armor, &armor, 4);
        }
        for (int slot : {kRival, kThird}) playerSlots[slot].active = 1;
        arrange();
    }
    // Every player known, in the battle with a mech of its own, nobody scored, fresh budgets.
    void arrange() {
        stage().resetPlayers();
        stage().localActorIndex = kLocal;
        for (PeerLedger& l : c().peerLedgers) l = PeerLedger{};
        clockAt(60.0);
        knowPlayer(kHost, kHost, "Host");
        knowPlayer(kLocal, kLocal, "Self");
        knowPlayer(kRival, kRival, "Rival");
        knowPlayer(kThird, kThird, "Third");
        ASSERT_EQ(stage().addLocalActorBy(kLocal, -1, kLocal, ActorInit{kLocal, 0, {}, 0.0f, 0.0f}), kLocal);
        for (int slot : {kHost, kRival, kThird}) {
            receive(slot, stateOf(living(slot)));
            ASSERT_TRUE(stage().isActorUsedBy(slot)) << slot;
        }
    }
    void clockAt(double seconds) {
        stage().missionTime = static_cast<int32_t>(seconds);
        stage().missionTimeFraction = static_cast<float>(seconds - stage().missionTime);
    }
    void clockOn(double seconds) { clockAt(stage().missionTime + stage().missionTimeFraction + seconds); }

    static ActorStateFields living(int slot) {
        ActorStateFields f;
        f.actor = static_cast<uint8_t>(slot);
        f.isAlive = 1;
        return f;
    }
    // The slot's own record of a shot it has just fired from item slot weaponSlot.
    void shoots(int slot, uint8_t weaponSlot) {
        ActorStateFields f = living(slot);
        f.flags = static_cast<uint16_t>(actor(slot).flags & ACTOR_ODD_SERIAL);
        f.weaponField = weaponSlot;
        f.guided[0] = GuidedRecord{GUIDED_ACTIVE | GUIDED_FIRED, 0, 0, 0, 0};
        receive(slot, stateOf(f));
        // The next record shows the slot free again, as when the shot has hit.
        f.guided[0] = GuidedRecord{};
        receive(slot, stateOf(f));
    }
    // The victim's own record of its fall by attacker's item, and this station's destruction
    // step, which scores it.
    void falls(int victim, int attacker, uint8_t item) {
        ActorStateFields f = living(victim);
        f.flags = static_cast<uint16_t>(actor(victim).flags & ACTOR_ODD_SERIAL);
        f.isAlive = 0;
        f.hitReport = static_cast<uint8_t>(kHitReported | kHitDestroyed | attacker);
        f.hitWeapon = item;
        receive(victim, stateOf(f));
        stage().processDestructionBy(victim);
    }
    // A new mech of the victim's, as its station places it again.
    void placedAgain(int slot) {
        ActorStateFields f = living(slot);
        f.flags = static_cast<uint16_t>((actor(slot).flags & ACTOR_ODD_SERIAL) ^ ACTOR_ODD_SERIAL);
        receive(slot, stateOf(f));
    }
    BattleMessage ownStatus(int slot, const std::function<void(StatusFields&)>& edit = {}) {
        StatusFields f;
        f.slot = static_cast<uint8_t>(slot);
        f.map = f.nextMap = f.gameType = f.nextGameType = -1;
        f.takenItemPoint = -1;
        if (edit) edit(f);
        return statusOf(f);
    }
};

TEST_F(BattleClaims, AStationsOwnScoresInItsStatusAreNotTaken) {
    actor(kRival).frags = 1;
    receive(kRival, ownStatus(kRival, [](StatusFields& f) {
                f.frags = 32767;
                f.deaths = -5;
                f.teamFrags[0] = 99;
            }));
    EXPECT_EQ(actor(kRival).frags, 1);
    EXPECT_EQ(actor(kRival).deaths, 0);
    EXPECT_EQ(stage().teamFragCount[0], 0) << "the team counts are the host's";

    // Nor the host's of its own; its team counts are the game's.
    receive(kHost, ownStatus(kHost, [](StatusFields& f) {
                f.frags = 50;
                f.teamFrags[0] = 7;
                f.teamFrags[1] = 3;
            }));
    EXPECT_EQ(actor(kHost).frags, 0);
    EXPECT_EQ(stage().teamFragCount[0], 7);
    EXPECT_EQ(stage().teamFragCount[1], 3);

    // A replay, which may begin halfway through a battle, shows the scores its recording heard.
    c().playKind = 3;
    receive(kRival, ownStatus(kRival, [](StatusFields& f) {
        f.frags = 4;
        f.deaths = 2;
    }));
    EXPECT_EQ(actor(kRival).frags, 4);
    EXPECT_EQ(actor(kRival).deaths, 2);
}

// A fall the victim reports is the attacker's frag only where the attacker's own records (or,
// for this station, its own firing) show the shot: the mech here, the item that hit fired within
// the credit time. Otherwise the fall is the victim's own: a frag off, no death.
TEST_F(BattleClaims, AFallIsCreditedOnlyWhereTheAttackersShotsMakeItPossible) {
    const struct {
        const char* what;
        int attacker;
        std::function<void()> before;  // what the attacker's records showed
        uint8_t item;
        bool credited;
    } rows[] = {
        {"the host fired the item that hit", kHost, [this] { shoots(kHost, 0); }, kRifle, true},
        {"the host fired nothing", kHost, [] {}, kRifle, false},
        {"the host fired another item", kHost, [this] { shoots(kHost, 1); }, kRifle, false},
        {"the host's shot within the credit time", kHost,
         [this] {
             shoots(kHost, 1);
             clockOn(Stage::kShotCreditSeconds - 0.5);
         },
         kCannon, true},
        {"the host's shot long before", kHost,
         [this] {
             shoots(kHost, 1);
             clockOn(Stage::kShotCreditSeconds + 0.5);
         },
         kCannon, false},
        {"a shot of the round before", kHost,
         [this] {
             shoots(kHost, 0);
             clockAt(2.0);
         },
         kRifle, false},
        {"a hit without a weapon", kHost, [this] { shoots(kHost, 0); }, kHitWithoutWeapon, false},
        {"the host's mech is gone", kHost,
         [this] {
             shoots(kHost, 0);
             stage().removeActorBy(kHost);
         },
         kRifle, false},
        {"this station fired", kLocal, [this] { stage().noteShotBy(kLocal, kRifle, true); }, kRifle, true},
        {"this station never fired", kLocal, [] {}, kRifle, false},
        {"a third station fired the item, not the one named", kHost, [this] { shoots(kThird, 0); }, kRifle, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        arrange();
        r.before();
        falls(kRival, r.attacker, r.item);
        EXPECT_EQ(actor(kRival).lifeState, LIFE_DESTROYED);
        EXPECT_EQ(actor(r.attacker).frags, r.credited ? 1 : 0);
        EXPECT_EQ(actor(kRival).frags, r.credited ? 0 : -1);
        EXPECT_EQ(actor(kRival).deaths, r.credited ? 1 : 0);
        EXPECT_EQ(actor(kRival).lastAttacker, r.credited ? r.attacker : kRival) << "the kill notice names who scored";
    }
}

// Each life falls once, and each fall credited to an attacker takes a shot of its own: a
// station that falls again and again naming a player who fired once gives it one frag.
TEST_F(BattleClaims, EveryFallCreditedToAnAttackerTakesAShotOfItsOwn) {
    shoots(kHost, 0);
    falls(kRival, kHost, kRifle);
    falls(kThird, kHost, kRifle);  // one shot may bring down two (its splash)
    EXPECT_EQ(actor(kHost).frags, 2);
    for (int again = 0; again < 5; ++again) {
        clockOn(3.0);
        placedAgain(kRival);
        ASSERT_TRUE(actor(kRival).isAlive()) << again;
        falls(kRival, kHost, kRifle);
    }
    EXPECT_EQ(actor(kHost).frags, 2);
    EXPECT_EQ(actor(kRival).frags, -5);
    EXPECT_EQ(actor(kRival).deaths, 1);

    clockOn(3.0);
    placedAgain(kRival);
    shoots(kHost, 0);
    falls(kRival, kHost, kRifle);
    EXPECT_EQ(actor(kHost).frags, 3);
    EXPECT_EQ(actor(kRival).deaths, 2);
}

// A fall and the next mech may come in one frame here, and in two at another station: the fall
// is scored all the same, before its mech makes way.
TEST_F(BattleClaims, AFallInTheFrameOfTheNextMechIsScoredAllTheSame) {
    shoots(kHost, 0);
    ActorStateFields f = living(kRival);
    f.isAlive = 0;
    f.hitReport = static_cast<uint8_t>(kHitReported | kHitDestroyed | kHost);
    f.hitWeapon = kRifle;
    receive(kRival, stateOf(f));
    placedAgain(kRival);
    EXPECT_TRUE(actor(kRival).isAlive());
    EXPECT_EQ(actor(kHost).frags, 1);
    EXPECT_EQ(actor(kRival).deaths, 1);
    stage().processDestructionBy(kRival);
    EXPECT_EQ(actor(kRival).deaths, 1) << "once";
}

// A new mech of a station's own is built here as often as honest falls and warps come: a burst
// of three, then one every two seconds; the records of any more wait.
TEST_F(BattleClaims, NewMechsComeAtMostAsOftenAsFallsAndWarps) {
    for (PeerLedger& l : c().peerLedgers) l = PeerLedger{};
    auto spawnsOf = [&](int records) {
        int spawns = 0;
        for (int n = 0; n < records; ++n) {
            const int before = actor(kRival).flags & ACTOR_ODD_SERIAL;
            placedAgain(kRival);
            if ((actor(kRival).flags & ACTOR_ODD_SERIAL) != before) ++spawns;
        }
        return spawns;
    };
    EXPECT_EQ(spawnsOf(20), 3);
    clockOn(1.9);
    EXPECT_EQ(spawnsOf(20), 0);
    clockOn(0.2);
    EXPECT_EQ(spawnsOf(20), 1);
    // Another station's budget is its own.
    int host = 0;
    for (int n = 0; n < 5; ++n) {
        const int before = actor(kHost).flags & ACTOR_ODD_SERIAL;
        placedAgain(kHost);
        host += (actor(kHost).flags & ACTOR_ODD_SERIAL) != before;
    }
    EXPECT_EQ(host, 3);
}

// Each ask answered costs the asker: its budget of that kind holds a burst and fills with the
// clock; the answers it gets past them are none, and another asker's budget is untouched.
TEST_F(BattleClaims, AsksAreAnsweredOnlyAsFarAsTheAskersBudget) {
    ActorType& own = stage().actorType[kLocal];
    auto completeEmblem = [&] {
        own.hasEmblem = 1;
        own.emblemSendPosition = ActorType::kEmblemPixelCount;
        own.isEmblemSentWhole = 1;
    };
    auto emblemAgain = [&] {
        const bool again = own.emblemSendPosition == 0;
        completeEmblem();
        return again;
    };
    auto entryAgain = [&] {
        const bool again = c().statusRequests[kLocal].sendEntry == 1;
        c().statusRequests[kLocal].sendEntry = 0;
        return again;
    };
    auto statusAtOnce = [&] {
        const bool again = c().statusRequests[kLocal].sendStatus == 1;
        c().statusRequests[kLocal].sendStatus = 0;
        return again;
    };
    int linesSeen = 0;
    auto lineShown = [&] {
        const bool shown = c().messageWriteCount != linesSeen;
        linesSeen = c().messageWriteCount;
        return shown;
    };
    const struct {
        const char* what;
        std::function<void(int asker)> ask;
        std::function<bool()> answered;
        int burst;
        double refillSeconds;
    } rows[] = {
        {"a status asking for the emblem",
         [this](int asker) { receive(asker, ownStatus(asker, [](StatusFields& f) { f.askEmblemMask = 0xFFFF; })); },
         emblemAgain, 2, 10.0},
        {"an empty emblem chunk of a player without one",
         [this](int asker) {
             EmblemFields e;
             e.slot = static_cast<uint8_t>(asker);
             e.firstPixel = -1;
             BattleMessage m;
             writeEmblem(e, m);
             receive(asker, m);
         },
         emblemAgain, 2, 10.0},
        {"a status asking for the entry",
         [this](int asker) { receive(asker, ownStatus(asker, [](StatusFields& f) { f.askEntryMask = 0xFFFF; })); },
         entryAgain, 2, 2.0},
        {"a state of a player not known here",
         [this](int asker) {
             stage().actorType[asker].isUsed = 0;
             receive(asker, stateOf(living(asker)));
         },
         statusAtOnce, 2, 1.0},
        {"chat",
         [this](int asker) {
             EventFields e;
             e.slot = static_cast<uint8_t>(asker);
             e.team = -1;
             std::snprintf(e.text, sizeof e.text, "spam");
             receive(asker, eventOf(BMSG_CHAT, e));
         },
         lineShown, 4, 3.0},
        {"team changes",
         [this](int asker) {
             EventFields e;
             e.slot = static_cast<uint8_t>(asker);
             e.team = static_cast<int8_t>(asker);
             std::snprintf(e.name, sizeof e.name, "Rival");
             receive(asker, eventOf(BMSG_CHANGE_TEAM, e));
         },
         lineShown, 4, 3.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        arrange();
        completeEmblem();
        linesSeen = c().messageWriteCount;
        auto answersTo = [&](int asker, int asks) {
            int answers = 0;
            for (int n = 0; n < asks; ++n) {
                r.ask(asker);
                answers += r.answered() ? 1 : 0;
            }
            return answers;
        };
        EXPECT_EQ(answersTo(kRival, 20), r.burst);
        clockOn(r.refillSeconds * 0.9);
        EXPECT_EQ(answersTo(kRival, 20), 0);
        clockOn(r.refillSeconds * 0.2);
        EXPECT_EQ(answersTo(kRival, 20), 1);
        EXPECT_EQ(answersTo(kThird, 20), r.burst) << "another asker's budget is its own";
        // A new player in the slot starts afresh.
        playerSlots[kRival].dpid = 4242;
        EXPECT_EQ(answersTo(kRival, 20), r.burst);
        playerSlots[kRival].dpid = 0;
    }
}

// A joiner's clock runs on between the host's statuses and is set back by each: the budgets
// fill only with time past what they were filled to, as the host's do; a clock far back is a
// new round, which starts with full budgets.
TEST_F(BattleClaims, AClockSetBackFillsNoBudgetTwice) {
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(c().spendAskBy(kRival, ASK_STATUS));
    EXPECT_FALSE(c().spendAskBy(kRival, ASK_STATUS));
    clockOn(0.6);
    EXPECT_FALSE(c().spendAskBy(kRival, ASK_STATUS));
    clockAt(60.0);  // the host's status sets the clock back
    clockOn(0.6);
    EXPECT_FALSE(c().spendAskBy(kRival, ASK_STATUS)) << "the same 0.6 s again";
    clockOn(0.5);
    EXPECT_TRUE(c().spendAskBy(kRival, ASK_STATUS));
    EXPECT_FALSE(c().spendAskBy(kRival, ASK_STATUS));

    clockAt(0.0);  // the next round
    for (int n = 0; n < 2; ++n) EXPECT_TRUE(c().spendAskBy(kRival, ASK_STATUS));
    EXPECT_FALSE(c().spendAskBy(kRival, ASK_STATUS));
}

// The first round of the emblem is what joining waits for, and an ask never starts a round
// over: it gets a whole round of its own after the one going out.
TEST_F(BattleClaims, AnAskWhileTheEmblemGoesOutWaitsForTheRoundsEnd) {
    ActorType& own = stage().actorType[kLocal];
    own.isEmblemChanged = 1;
    own.emblemSendPosition = 160;
    receive(kRival, ownStatus(kRival, [](StatusFields& f) { f.askEmblemMask = 1u << kLocal; }));
    EXPECT_EQ(own.emblemSendPosition, 160);
    EXPECT_EQ(own.isEmblemSentWhole, 0);
    int chunks = 0;
    while (!own.isEmblemSentWhole && chunks < 30) {
        c().sendEmblemBy(kLocal);
        ++chunks;
    }
    EXPECT_EQ(chunks, 14);
    EXPECT_EQ(own.emblemSendPosition, 0) << "the asker's own round follows";
    while (own.emblemSendPosition < ActorType::kEmblemPixelCount && chunks < 60) {
        c().sendEmblemBy(kLocal);
        ++chunks;
    }
    EXPECT_EQ(chunks, 14 + 24);
}

// The textures of new emblems follow their first chunk after five seconds; a stream of chunks
// after it never puts that off.
TEST_F(BattleClaims, EmblemChunksNeverPutTheTexturesOff) {
    EmblemFields e;
    e.slot = kRival;
    e.firstPixel = -1;
    BattleMessage m;
    writeEmblem(e, m);
    c().emblemUpdateTimer = 0.0f;
    receive(kRival, m);
    EXPECT_FLOAT_EQ(c().emblemUpdateTimer, 5.0f);
    c().emblemUpdateTimer = 0.5f;
    for (int n = 0; n < 10; ++n) receive(kRival, m);
    EXPECT_FLOAT_EQ(c().emblemUpdateTimer, 0.5f);
}

// A station connects once a join: its connected event is answered once (this station's entry,
// and from the host the item timers), and again only for a new player in the slot.
TEST_F(BattleClaims, AConnectedEventIsAnsweredOncePerJoin) {
    c().networkRole = 0;
    EventFields e;
    e.slot = kRival;
    std::snprintf(e.name, sizeof e.name, "Rival");
    auto itemTimersSent = [&] {
        int n = 0;
        for (const BattleMessage& m : sent()) n += m.type() == BMSG_ITEM_TIMERS;
        return n;
    };
    int entries = 0;
    for (int n = 0; n < 50; ++n) {
        receive(kRival, eventOf(BMSG_CONNECTED, e));
        entries += c().statusRequests[kLocal].sendEntry;
        c().statusRequests[kLocal].sendEntry = 0;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(itemTimersSent(), 1);
    EXPECT_STREQ(actor(kRival).name, "Rival");

    playerSlots[kRival].dpid = 99;
    std::snprintf(e.name, sizeof e.name, "Next");
    receive(kRival, eventOf(BMSG_CONNECTED, e));
    EXPECT_EQ(c().statusRequests[kLocal].sendEntry, 1);
    EXPECT_EQ(itemTimersSent(), 2);
    EXPECT_STREQ(actor(kRival).name, "Next");
    playerSlots[kRival].dpid = 0;

    // A replay keeps every connected event the recording holds.
    c().playKind = 3;
    receive(kRival, eventOf(BMSG_CONNECTED, e));
    EXPECT_EQ(actor(kRival).actorType, kRival);
}

// The clocks of a status in their meaningful range, else the whole status is dropped: a
// fraction of a second in [0, 1) (a play time's may be 1, which it holds until it passes it),
// whole seconds from 0 to a week.
TEST_F(BattleClaims, StatusClocksOutsideTheirRangeDropTheStatus) {
    const struct {
        const char* what;
        int slot;
        std::function<void(StatusFields&)> edit;
        bool taken;
    } rows[] = {
        {"plain clocks", kRival, [](StatusFields& f) { f.playFraction = 0.5f; }, true},
        {"a play time fraction of 1", kRival, [](StatusFields& f) { f.playFraction = 1.0f; }, true},
        {"a huge play time fraction", kRival, [](StatusFields& f) { f.playFraction = 3e38f; }, false},
        {"a play time fraction past 1", kRival, [](StatusFields& f) { f.playFraction = 1.001f; }, false},
        {"a negative play time fraction", kRival, [](StatusFields& f) { f.playFraction = -0.25f; }, false},
        {"negative play seconds", kRival, [](StatusFields& f) { f.playSeconds = -1; }, false},
        {"play seconds past a week", kRival, [](StatusFields& f) { f.playSeconds = kLongestClockSeconds + 1; }, false},
        {"play seconds of a week", kRival, [](StatusFields& f) { f.playSeconds = kLongestClockSeconds; }, true},
        {"a huge mission clock fraction", kHost, [](StatusFields& f) { f.missionFraction = 3e38f; }, false},
        {"a mission clock fraction of 1", kHost, [](StatusFields& f) { f.missionFraction = 1.0f; }, false},
        {"a mission clock at its largest", kHost, [](StatusFields& f) { f.missionTime = INT32_MAX; }, false},
        {"a mission clock of a minute", kHost, [](StatusFields& f) { f.missionTime = 61; }, true},
        {"a joiner's huge mission fraction", kRival, [](StatusFields& f) { f.missionFraction = 3e38f; }, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        arrange();
        const auto before = snapshot();
        receive(r.slot, ownStatus(r.slot, [&](StatusFields& f) {
                    f.missionTime = 60;
                    f.playSeconds = 7;
                    r.edit(f);
                }));
        if (r.taken)
            EXPECT_NE(actor(r.slot).playSeconds, 0);
        else
            EXPECT_TRUE(changedBytes(before, snapshot()).empty());
    }
}

// A clock that has counted to its largest stays there instead of wrapping.
TEST_F(BattleClaims, ClocksAtTheirLargestStayThere) {
    stage().missionTime = INT32_MAX - 1;
    stage().missionTimeFraction = 0.99f;
    actor(kRival).playSeconds = INT32_MAX;
    actor(kRival).playFraction = 0.99f;
    stage().processActors(0.5f);
    EXPECT_EQ(stage().missionTime, INT32_MAX);
    EXPECT_GE(stage().missionTimeFraction, 0.0f);
    EXPECT_LT(stage().missionTimeFraction, 1.0f);
    EXPECT_EQ(actor(kRival).playSeconds, INT32_MAX);
}

// A station's report of the item its mech took is taken only for a kind a pick-up reports, and
// only where its mech came within reach of the present item since its last report.
TEST_F(BattleClaims, AReportedPickUpTakesOnlyAnItemTheReportersMechCameNear) {
    stage().numOfItemType = 40;
    const Vector3 kPoint{0.0f, 0.0f, 50000.0f};  // far from the other mechs
    const struct {
        const char* what;
        int type;
        float distance;  // of the rival's mech from the point, along x
        int reported;    // the point the status names
        bool taken;
    } rows[] = {
        {"a DAMAGE AMP it came near", 20, 1500.0f, 0, true},
        {"an extended armour pack it came near", 14, 1500.0f, 0, true},
        {"a second-tier power-up it came near", 33, 2000.0f, 0, true},
        {"a DAMAGE AMP far from it", 20, 30000.0f, 0, false},
        {"ammunition, which no pick-up reports", 1, 1500.0f, 0, false},
        {"armour, which no pick-up reports", 12, 1500.0f, 0, false},
        {"a warp zone, never taken", 24, 1500.0f, 0, false},
        {"a point past the stage's", 20, 1500.0f, 5, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        arrange();
        stage().numOfItemPoint = 1;
        stage().itemPoint[0] = ItemPoint{r.type, 0, 0, kPoint, 0, 0, kItemPresent, 0.0f};
        actor(kRival).current.position = kPoint + Vector3{r.distance, 0.0f, 0.0f};
        stage().processItemStateBy(0.02f);
        ASSERT_EQ(stage().itemPoint[0].state, kItemPresent) << "not touched here";
        receive(kRival,
                ownStatus(kRival, [&](StatusFields& f) { f.takenItemPoint = static_cast<int16_t>(r.reported); }));
        EXPECT_EQ(stage().itemPoint[0].state, r.taken ? kItemTaken : kItemPresent);
    }

    // Each report starts the next one's reach afresh: the same point again, without coming
    // near it again, is not taken.
    arrange();
    stage().numOfItemPoint = 1;
    stage().itemPoint[0] = ItemPoint{20, 0, 0, kPoint, 0, 0, kItemPresent, 0.0f};
    actor(kRival).current.position = kPoint + Vector3{1500.0f, 0.0f, 0.0f};
    stage().processItemStateBy(0.02f);
    receive(kRival, ownStatus(kRival));
    receive(kRival, ownStatus(kRival, [](StatusFields& f) { f.takenItemPoint = 0; }));
    EXPECT_EQ(stage().itemPoint[0].state, kItemPresent);
}

}  // namespace
