// The synthesised replays: the script's text, and a battle as a host would have recorded it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "battle/BattleMessage.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ReplayWriter.h"
#include "world/Actor.h"

using namespace qorvdata;

TEST(ReplayScript, LinesAreCheckedOneByOne) {
    const struct {
        const char* text;
        bool ok;
        const char* error;
    } cases[] = {
        {"file a.ape\nplayers 16\nseconds 120 # two minutes\n", true, ""},
        {"players 4\n", false, "no file name"},
        {"file ../a.ape\n", false, "line 1: a plain file name"},
        {"file a.ape\nplayers 17\n", false, "line 2: 1 to 16 players"},
        {"file a.ape\nrate fast\n", false, "line 2: a number"},
        {"file a.ape\nseconds nan\n", false, "line 2: a number"},
        {"file a.ape\ncolour red\n", false, "line 2: a number"},
        {"file a.ape\nspeed 4\n", false, "line 2: an unknown key"},
        {"file a.ape\ntitle a title much longer than the header holds\n", false, "line 2: a title of at most 31 characters"},
    };
    for (const auto& c : cases) {
        ReplayScript script;
        std::string error;
        EXPECT_EQ(parseReplayScript(c.text, script, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// What a recording of the battle must hold for playback to rebuild it: every player's
// connection and entry before its first state, states at the rate in clock order, kills and
// respawns, and the host's frag limit once the leader has the frags and 31 s have passed.
TEST(ReplayBattle, HoldsWhatPlaybackRebuildsTheBattleFrom) {
    ReplayScript script;
    script.file = "t.ape";
    script.players = 8;
    script.seconds = 90;
    script.fragLimit = 4;
    script.rate = 20;
    script.seed = 7;
    const std::vector<AutoPlayRecord> records = synthesiseReplay(script);
    ASSERT_FALSE(records.empty());

    std::map<int, int> entryAt, firstStateAt, states, kills, respawns, frags;
    std::map<int, uint16_t> parity;
    float last = 0.0f, limitAt = -1.0f;
    int emblemChunks = 0, guided = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const AutoPlayRecord& r = records[i];
        ASSERT_EQ(r.length, kBattleMessageSize);
        ASSERT_GE(r.clock, last) << i;
        last = r.clock;
        BattleMessage m;
        std::memcpy(m.bytes, r.message, sizeof m.bytes);
        switch (m.type()) {
        case BMSG_PLAYER_ENTRY: {
            PlayerEntryFields f;
            ASSERT_TRUE(readPlayerEntry(m, f));
            EXPECT_EQ(f.slot, r.slot);
            entryAt.emplace(r.slot, static_cast<int>(i));
            break;
        }
        case BMSG_ACTOR_STATE: {
            const ActorStateFields f = readActorState(m);
            EXPECT_EQ(f.actor, r.slot);
            firstStateAt.emplace(r.slot, static_cast<int>(i));
            ++states[r.slot];
            if ((f.hitReport & kHitDestroyed) && !f.isAlive) ++kills[r.slot];
            if (f.guided[0].flags & GUIDED_ACTIVE) ++guided;
            const uint16_t odd = f.flags & ACTOR_ODD_SERIAL;
            if (parity.count(r.slot) && parity[r.slot] != odd) ++respawns[r.slot];
            parity[r.slot] = odd;
            break;
        }
        case BMSG_STATUS: frags[r.slot] = readStatus(m).frags; break;
        case BMSG_EMBLEM: ++emblemChunks; break;
        case BMSG_FRAG_LIMIT:
            EXPECT_EQ(r.slot, 0);
            limitAt = r.clock;
            break;
        default: break;
        }
    }
    EXPECT_EQ(entryAt.size(), 8u);
    EXPECT_EQ(emblemChunks, 8 * (kEmblemLastChunk / kEmblemChunkPixels + 1));
    for (const auto& [slot, at] : entryAt) EXPECT_LT(at, firstStateAt[slot]) << slot;
    ASSERT_GT(limitAt, 31.0f) << "the frag limit is reached in the battle's time";
    EXPECT_NEAR(last, limitAt + 5.0f, 0.1f) << "the battle runs on a little after the limit";
    // 20 states a second for each player up to the end.
    for (const auto& [slot, n] : states) EXPECT_NEAR(n, 20.0f * last, 22.0f) << slot;
    int allKills = 0, allRespawns = 0, best = 0;
    for (const auto& [slot, n] : kills) allKills += n;
    for (const auto& [slot, n] : respawns) allRespawns += n;
    for (const auto& [slot, n] : frags) best = std::max(best, n);
    EXPECT_GE(best, script.fragLimit);
    EXPECT_GE(allKills, script.fragLimit);
    EXPECT_GE(allRespawns, allKills - 8) << "the fallen come back";
    EXPECT_GT(guided, 0);

    // The seed makes the battle: the same seed gives the same bytes.
    const std::vector<AutoPlayRecord> again = synthesiseReplay(script);
    ASSERT_EQ(again.size(), records.size());
    EXPECT_EQ(std::memcmp(again.data(), records.data(), records.size() * sizeof(AutoPlayRecord)), 0);
}
