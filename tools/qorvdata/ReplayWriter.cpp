// Replays of synthesised battles: a text in content/replays says what is played, a seed says how;
// the battle's messages are made as the players' stations would have sent them and written as
// the host would have recorded them. The demo folder's AutoPlay files, a command and fuzz seeds.
#include "ReplayWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "Registry.h"
#include "battle/BattleMessage.h"
#include "world/Actor.h"

namespace qorvdata {
namespace {
// Sizes the players array and the name table, and parseReplayScript refuses anything larger. Its
// error text spells out 16, so the two have to change together.
constexpr int kMaxPlayers = 16;
constexpr float kPi = 3.14159265f;
constexpr float kWalkSpeed = 900.0f;     // world units a second
constexpr float kStatusSeconds = 3.0f;   // each player's status, as the battle sends it
constexpr float kShotSeconds = 0.8f;     // a guided shot's flight
constexpr float kDeadSeconds = 3.0f;     // a fallen mech's time before it comes back
constexpr int kHitsToKill = 3;
constexpr float kEarliestLimit = 32.0f;  // the host's limit events count from 31 s of mission time
constexpr float kAfterLimitSeconds = 5.0f;
// Parts and weapons the demo database holds: heads, chests, arms, legs, boosters; hand weapons
// 0-12 and shoulder weapons 13-21.
constexpr int kPartChoices[5] = {20, 14, 18, 20, 16};
// Also the number of the first shoulder weapon: introduce adds it to a draw of 0-8 and gets 13-21.
constexpr int kHandWeapons = 13;
constexpr int kShoulderWeapons = 9;

constexpr const char* kNames[kMaxPlayers] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT",
                                              "GOLF",  "HOTEL", "INDIA",   "JULIET", "KILO", "LIMA",
                                              "MIKE",  "NOVEMBER", "OSCAR", "PAPA"};

// The seed's own sequence, the same on every machine.
struct Sequence {
    // Must not be zero, because shifts and exclusive-ors of zero give zero for ever; Battle turns
    // a seed of 0 into 1. From state 1 the steps give 8193, 8193 and then 270369.
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // For n below 1 the result is 0 and no number is drawn, so the sequence does not advance.
    int below(int n) { return n < 1 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // Runs from 0 to 0.99999 in steps of a hundred-thousandth and never reaches 1.
    float unit() { return static_cast<float>(next() % 100000u) / 100000.0f; }
};

// One mech as the battle plays it. landShots changes its score and life, stateOf moves it, brings
// it back and reports its hits.
struct Player {
    int slot = 0;
    // The angle at time t is phase + turn * t. turn is in radians a second and its sign gives the
    // direction round the circle.
    float centreX = 0, centreZ = 0, radius = 1, phase = 0, turn = 0;  // the path: a circle
    int item = 0;
    int frags = 0, deaths = 0, hits = 0;
    bool alive = true;
    float deadUntil = 0;
    uint16_t flags = 0;
    // Kept from the last move, so a fallen mech goes on reporting the spot where it fell; yaw is
    // in tenths of a degree.
    float x = 0, z = 0, yaw = 0;
    // Room for one hit only: landShots sets it, and the stateOf call of the same frame sends it
    // and clears it.
    int pendingHitBy = -1;  // the attacker of a hit to report in the next state, -1 none
    bool pendingKill = false;
};

// A guided shot in flight, fired at battle time fired. sentFired turns true with the first state
// that carries the shot, so the fired flag goes out once.
struct Shot {
    int shooter = -1, victim = -1;
    float fired = 0;
    bool sentFired = false;
};

// Plays the battle frame by frame and collects the messages in records. The scores, shots and
// random sequence carry on from call to call, so an object is good for one run. It keeps a
// reference to the script, which must outlive it.
class Battle {
public:
    // Everything drawn comes from one sequence, here and later in run, so adding, dropping or
    // moving a single draw changes all that follows it for the same seed.
    explicit Battle(const ReplayScript& s) : script(s), random{s.seed ? s.seed : 1u} {
        count = std::clamp(s.players, 1, kMaxPlayers);
        for (int i = 0; i < count; ++i) {
            Player& p = players[i];
            p.slot = i;
            const float spread = s.outerRadius - s.innerRadius;
            // With the default radii of 3000 and 12000 a draw of 0.5 gives a circle of 7500.
            p.radius = s.innerRadius + spread * random.unit();
            p.centreX = (random.unit() - 0.5f) * s.innerRadius;
            p.centreZ = (random.unit() - 0.5f) * s.innerRadius;
            p.phase = 2.0f * kPi * random.unit();
            // Angular speed is walking speed over radius, so all players cover the same ground a
            // second: at radius 7500 it is 0.12 radians a second, a full round in about 52
            // seconds. The floor of 1 keeps a zero radius from dividing by zero.
            p.turn = (random.below(2) ? 1.0f : -1.0f) * kWalkSpeed / std::max(p.radius, 1.0f);
            p.item = random.below(kHandWeapons);
        }
    }

    // Introductions come first, at clock 0. Each frame then fires, lands shots, sends every
    // player's state and, when due, the statuses; the records therefore stand in time order.
    std::vector<AutoPlayRecord> run() {
        for (int i = 0; i < count; ++i) introduce(players[i]);
        const float step = 1.0f / static_cast<float>(std::clamp(script.rate, 1, 100));
        float nextStatus = 0.0f, nextShot = 1.0f, endAt = script.seconds;
        bool limitSent = false;
        for (int frame = 0;; ++frame) {
            // Time is worked out from the frame number and not summed, so rounding does not build
            // up over a long battle.
            const float t = static_cast<float>(frame) * step;
            // The frame that falls on the end is still played: 4 seconds at 5 states a second are
            // frames 0 to 20.
            if (t > endAt) break;
            // add stamps records with this clock, so it has to be set before anything in the frame
            // sends a message.
            clock = t;
            if (t >= nextShot) {
                fireOne();
                // The next attempt comes 0.6 to 1.8 seconds later, even when fireOne found nothing
                // to fire.
                nextShot = t + 0.6f + 1.2f * random.unit();
            }
            // Comes before the states so that a hit is reported, and a kill shown, in the frame in
            // which it lands.
            landShots(t);
            for (int i = 0; i < count; ++i) stateOf(players[i], t);
            if (t >= nextStatus) {
                for (int i = 0; i < count; ++i) statusOf(players[i], t);
                nextStatus = t + kStatusSeconds;
            }
            // A limit reached early waits: five frags at 20 s still give the event at 32 s, and a
            // battle that ends before then has none. A limit of 0 or less switches it off.
            if (!limitSent && t >= kEarliestLimit && leaderFrags() >= script.fragLimit && script.fragLimit > 0) {
                // The statuses go out once more, off their three-second beat, so that the final
                // scores are recorded ahead of the event.
                for (int i = 0; i < count; ++i) statusOf(players[i], t);
                EventFields e;
                e.marker = kEventMarker;
                BattleMessage m;
                writeEvent(BMSG_FRAG_LIMIT, e, m);
                add(0, m);
                limitSent = true;
                // The battle runs on for five seconds but never past the script's length: an event
                // at 32 s ends a 40-second battle at 37 s.
                endAt = std::min(endAt, t + kAfterLimitSeconds);
            }
        }
        return records;
    }

private:
    // Copies the message, so callers can fill the same BattleMessage again for their next record.
    void add(int slot, const BattleMessage& m) {
        AutoPlayRecord r{};
        r.clock = clock;
        r.slot = slot;
        r.length = kBattleMessageSize;
        std::memcpy(r.message, m.bytes, sizeof r.message);
        records.push_back(r);
    }

    // What a station says as it comes in: its connection, its set-up and its emblem.
    void introduce(const Player& p) {
        BattleMessage m;
        EventFields e;
        e.slot = static_cast<uint8_t>(p.slot);
        std::snprintf(e.name, sizeof e.name, "%s", kNames[p.slot]);
        writeEvent(BMSG_CONNECTED, e, m);
        add(p.slot, m);

        PlayerEntryFields f;
        std::snprintf(f.name, sizeof f.name, "%s", kNames[p.slot]);
        f.character = static_cast<int8_t>(random.below(9));
        // The team number is the slot, so no two players share a team.
        f.team = static_cast<int8_t>(p.slot);
        f.level = static_cast<int8_t>(1 + random.below(20));
        f.slot = static_cast<uint8_t>(p.slot);
        // Stored one higher than the draw: a head drawn as 0-19 goes out as 1-20.
        for (int part = 0; part < 5; ++part) f.part[part] = static_cast<uint8_t>(1 + random.below(kPartChoices[part]));
        // The same weapon that stateOf names when this player's shot hits; here it is counted from
        // 1, there from 0.
        f.item[0] = static_cast<uint8_t>(1 + p.item);
        f.item[1] = static_cast<uint8_t>(1 + random.below(kHandWeapons));
        // A draw of 0-8 becomes 14-22, the shoulder weapons 13-21 counted from 1.
        f.item[4] = static_cast<uint8_t>(1 + kHandWeapons + random.below(kShoulderWeapons));
        for (int zone = 0; zone < 10; ++zone) {
            f.hue[zone] = static_cast<uint8_t>(random.below(128));
            // Saturation and value stay in the upper half of 0-127, while the hue may fall
            // anywhere in that range.
            f.saturation[zone] = static_cast<uint8_t>(64 + random.below(64));
            f.value[zone] = static_cast<uint8_t>(64 + random.below(64));
        }
        writePlayerEntry(f, m);
        add(p.slot, m);

        // A 24 x 16 emblem: two colours in stripes of the slot's own width.
        const uint8_t a[3] = {static_cast<uint8_t>(random.below(256)), static_cast<uint8_t>(random.below(256)), 40};
        const uint8_t b[3] = {255, 255, static_cast<uint8_t>(random.below(256))};
        // The emblem goes out in chunks, one record each, and the last chunk's first pixel is
        // included in the loop.
        for (int first = 0; first <= kEmblemLastChunk; first += kEmblemChunkPixels) {
            EmblemFields em;
            em.slot = static_cast<uint8_t>(p.slot);
            em.firstPixel = static_cast<int16_t>(first);
            for (int i = 0; i < kEmblemChunkPixels; ++i) {
                const int pixel = first + i;
                // The stripe's width is 2 to 5 pixels by slot, and adding the row number swaps the
                // colours on every other row. For slot 1 the width is 3: pixel 27 is column 3 of
                // row 1, 3 / 3 + 1 = 2 is even, so it takes colour a.
                const bool stripe = ((pixel % 24) / (2 + p.slot % 4) + pixel / 24) % 2 == 0;
                std::memcpy(em.rgb[i], stripe ? a : b, 3);
            }
            writeEmblem(em, m);
            add(p.slot, m);
        }
    }

    void statusOf(const Player& p, float t) {
        StatusFields f;
        f.slot = static_cast<uint8_t>(p.slot);
        // Slot 0 speaks as the host: its statuses alone carry the map, game type and mission time,
        // and the other players send -1 for the settings.
        if (p.slot == 0) {
            f.map = static_cast<int8_t>(script.map);
            f.nextMap = static_cast<int8_t>(script.map);
            f.gameType = static_cast<int8_t>(script.gameType);
            f.nextGameType = static_cast<int8_t>(script.gameType);
            f.missionTime = static_cast<int32_t>(t);
            // Time is split into whole seconds and the rest: 12.75 s goes out as 12 and 0.75.
            f.missionFraction = t - std::floor(t);
        } else {
            f.map = f.nextMap = f.gameType = f.nextGameType = -1;
        }
        f.stageMap = static_cast<int16_t>(script.map);
        f.playSeconds = static_cast<int32_t>(t);
        f.playFraction = t - std::floor(t);
        f.frags = static_cast<int16_t>(p.frags);
        f.deaths = static_cast<int16_t>(p.deaths);
        f.takenItemPoint = -1;
        BattleMessage m;
        writeStatus(f, m);
        add(p.slot, m);
    }

    // The position depends on t alone and not on the previous one, so the path is the same at any
    // state rate.
    void moveAlong(Player& p, float t) {
        const float angle = p.phase + p.turn * t;
        p.x = p.centreX + p.radius * std::cos(angle);
        p.z = p.centreZ + p.radius * std::sin(angle);
        // Forward is (sin yaw, 0, cos yaw); the path's tangent in tenths of a degree.
        const float vx = -std::sin(angle) * p.turn, vz = std::cos(angle) * p.turn;
        // Half a turn is 1800. At angle 0 with a positive turn the mech heads along +z, yaw 0; a
        // quarter round later it heads along -x, yaw -900.
        p.yaw = std::atan2(vx, vz) * 1800.0f / kPi;
    }

    // Sends one state and uses up what is waiting to be told: a due return to life, a reported hit
    // and the shot's fired flag. Calling it twice for one frame would split these over two
    // records.
    void stateOf(Player& p, float t) {
        if (!p.alive && t >= p.deadUntil) {
            // Back at another point of the ring, a new spawn: the serial's parity flips.
            p.alive = true;
            p.hits = 0;
            // moveAlong adds turn * t again, so taking it off here makes the angle at this moment
            // exactly the one drawn. Circle and direction stay as they were.
            p.phase = 2.0f * kPi * random.unit() - p.turn * t;
            p.flags ^= ACTOR_ODD_SERIAL;
        }
        if (p.alive) moveAlong(p, t);
        ActorStateFields f;
        f.flags = p.flags;
        f.isAlive = p.alive ? 1 : 0;
        f.weaponField = 0;
        f.actor = static_cast<uint8_t>(p.slot);
        f.x = positionField(p.x);
        f.y = positionField(script.height);
        f.z = positionField(p.z);
        f.yaw = angleField(p.yaw);
        f.pitch = angleField(0.0f);
        f.speed[0] = speedField(p.alive ? 1.0f : 0.0f);
        f.thirdAngle = angleField(0.0f);
        f.hitWeapon = kHitWithoutWeapon;
        // The attacker's slot shares a byte with the report flags. Clearing the field afterwards
        // keeps the same hit from being told again in the next state.
        if (p.pendingHitBy >= 0) {
            f.hitReport = static_cast<uint8_t>(kHitReported | (p.pendingKill ? kHitDestroyed : 0) | p.pendingHitBy);
            f.hitWeapon = static_cast<uint8_t>(players[p.pendingHitBy].item);
            p.pendingHitBy = -1;
            p.pendingKill = false;
        }
        // The shooter's guided shot on its way.
        for (Shot& s : shots) {
            // fireOne allows a player one shot in flight, so the first match is the only one and
            // the first guided record is enough. A shooter who has fallen goes on reporting its
            // shot.
            if (s.shooter != p.slot) continue;
            const Player& v = players[s.victim];
            // The part of the flight done: 0.4 s after firing it is 0.5, and from 0.8 s on it
            // stays at 1 and sets the arrived flag.
            const float share = std::clamp((t - s.fired) / kShotSeconds, 0.0f, 1.0f);
            GuidedRecord& g = f.guided[0];
            g.flags = GUIDED_ACTIVE | GUIDED_AT_ACTOR | (s.sentFired ? 0 : GUIDED_FIRED) | (share >= 1.0f ? GUIDED_ARRIVED : 0);
            s.sentFired = true;
            g.target = static_cast<uint16_t>(s.victim);
            // The shot is placed on the line between shooter and victim anew for each state, so it
            // follows both as they move.
            g.x = positionField(p.x + (v.x - p.x) * share);
            g.y = positionField(script.height + 400.0f);
            g.z = positionField(p.z + (v.z - p.z) * share);
            break;
        }
        BattleMessage m;
        writeActorState(f, m);
        add(p.slot, m);
    }

    int leaderFrags() const {
        int best = 0;
        for (int i = 0; i < count; ++i) best = std::max(best, players[i].frags);
        return best;
    }

    // A shot of a living player at another; those who lead shoot more often, so a frag limit
    // comes in the battle's time.
    void fireOne() {
        if (count < 2) return;
        int weights = 0;
        // A living player weighs 1 plus twice its frags and a fallen one nothing. The sum is zero
        // only when nobody is alive, and then there is no one to pick.
        for (int i = 0; i < count; ++i) weights += players[i].alive ? 1 + 2 * players[i].frags : 0;
        if (weights == 0) return;
        // Walks the weights until the draw is used up. With frags 0, 2 and 1 the weights are 1, 5
        // and 3; a draw of 4 leaves 3 after the first player and -2 after the second, who shoots.
        // The loop must take off exactly the weights summed above.
        int pick = random.below(weights), shooter = -1;
        for (int i = 0; i < count && shooter < 0; ++i) {
            if (!players[i].alive) continue;
            pick -= 1 + 2 * players[i].frags;
            if (pick < 0) shooter = i;
        }
        // A shooter whose last shot is still flying gives up this turn; no other player is drawn
        // in its place.
        for (const Shot& s : shots)
            if (s.shooter == shooter) return;  // one shot in flight a player
        // Draws among the others and steps over the shooter: with four players and shooter 1,
        // draws 0, 1 and 2 mean slots 0, 2 and 3.
        int victim = random.below(count - 1);
        if (victim >= shooter) ++victim;
        if (shooter < 0 || !players[victim].alive) return;
        shots.push_back({shooter, victim, clock, false});
    }

    void landShots(float t) {
        for (size_t k = 0; k < shots.size();) {
            // A copy, since the erase below moves the later shots down over this place. For the
            // same reason k is not advanced after an erase.
            const Shot s = shots[k];
            // Waits a tenth of a second beyond the flight, so that at the default 20 states a
            // second the shooter reports the arrival before the shot is removed.
            if (t - s.fired < kShotSeconds + 0.1f) {
                ++k;
                continue;
            }
            shots.erase(shots.begin() + static_cast<long>(k));
            Player& v = players[s.victim];
            // Someone else's shot may have felled the victim meanwhile; this one is then lost
            // without a hit or a frag.
            if (!v.alive) continue;
            v.pendingHitBy = s.shooter;
            // Hits add up over one life, whoever fired them, and the third kills. A mech that
            // falls at 10 s comes back with the first state from 13 s on.
            if (++v.hits >= kHitsToKill) {
                v.pendingKill = true;
                v.alive = false;
                v.deadUntil = t + kDeadSeconds;
                ++v.deaths;
                ++players[s.shooter].frags;
            }
        }
    }

    const ReplayScript& script;
    Sequence random;
    int count = 0;
    Player players[kMaxPlayers];
    std::vector<Shot> shots;
    std::vector<AutoPlayRecord> records;
    float clock = 0;
};

bool writeScriptFile(const ReplayScript& script, const std::string& path) {
    return writeReplayFile(path, replayHeaderOf(script), synthesiseReplay(script));
}

// Returns the exit code: 2 for wrong usage, 1 when reading, parsing or writing fails, 0 when the
// file is written.
int replayCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qorvdata replay SCRIPT OUT\n");
        return 2;
    }
    std::string text, error;
    ReplayScript script;
    if (!readFile(args[0], text)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", args[0].c_str());
        return 1;
    }
    if (!parseReplayScript(text, script, error)) {
        std::fprintf(stderr, "qorvdata: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return writeScriptFile(script, args[1]) ? 0 : 1;
}

// Every script of content/replays becomes its file in AutoPlay.
bool writeDemoReplays(const GameContext& context) {
    namespace fs = std::filesystem;
    const std::string sources = context.contentDir + "/replays";
    const std::string out = context.outDir + "/AutoPlay";
    if (!makeDirs(out)) return false;
    std::error_code ec;
    std::vector<std::string> scripts;
    // With an error code passed in, a folder that cannot be opened gives no entries instead of an
    // exception, and the step then succeeds with nothing written.
    for (const auto& entry : fs::directory_iterator(sources, ec))
        if (entry.path().extension() == ".txt") scripts.push_back(entry.path().string());
    // The order of a directory's entries is unspecified; sorting makes the scripts run, and the
    // first bad one be reported, in the same order everywhere.
    std::sort(scripts.begin(), scripts.end());
    for (const std::string& path : scripts) {
        std::string text, error;
        ReplayScript script;
        // A failed read leaves error empty, which is how the message below tells it from a parse
        // fault.
        if (!readFile(path, text) || !parseReplayScript(text, script, error)) {
            std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.empty() ? "cannot read" : error.c_str());
            return false;
        }
        if (!writeScriptFile(script, out + "/" + script.file)) return false;
    }
    return true;
}

// A file a fuzz run made: it plays a rocket arena, so the player entries it carries take the
// arena's forced loadout, which the component database must hold.
const unsigned char kForcedLoadoutReplay[] = {
    0x27, 0xae, 0xa7, 0xa7, 0x27, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0x87, 0xa7, 0xa7, 0xa7, 0xa7,
    0xa6, 0x07, 0x5d, 0x8f, 0x83, 0x07, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7,
    0xa7, 0xa7, 0xa7, 0xa7, 0xa5, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa6, 0xa7, 0xa3, 0xa5, 0xa7,
    0xa3, 0xa7, 0xa7, 0xa7, 0x5a, 0x53, 0x74, 0x35, 0x0c, 0x22, 0xfd, 0x7f, 0x24, 0x00, 0xa7, 0xa7,
    0xa7, 0xa7, 0xa7, 0xa7, 0x87, 0xa7, 0xa7, 0xa7, 0xa7, 0xa6, 0x07, 0x5d, 0x8f, 0x83, 0x07, 0xa7,
    0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa7, 0xa5, 0xa7, 0xa7,
    0xa7, 0xa7, 0xa7, 0xa7, 0xa6, 0xa7, 0xa3, 0xa5, 0xa7, 0xa3, 0xa7, 0xa7, 0xa7, 0x5a, 0x53, 0x74,
    0x35, 0x63, 0x31, 0x58, 0x58, 0x58, 0xa7, 0xa7, 0x23, 0xa7, 0xa7, 0xa7, 0xa7, 0x01, 0x00, 0x00,
    0x00, 0xa7, 0xa7, 0xa7, 0xa7, 0xa6, 0x07, 0x81, 0x8f, 0x83, 0x07, 0xa7, 0xa7, 0xa7,
};

// A short battle whole, its first records with one cut short, damaged records of each kind
// playback meets, and a replay of an arena that forces its loadout.
bool replaySeeds(const std::string& dir) {
    // The length is passed along because the bytes contain zeros, where a plain C string would
    // end.
    if (!writeFile(dir + "/forced-loadout",
                   std::string(reinterpret_cast<const char*>(kForcedLoadoutReplay), sizeof kForcedLoadoutReplay)))
        return false;
    ReplayScript script;
    script.players = 3;
    script.seconds = 4;
    script.rate = 5;
    const AutoPlayHeader header = replayHeaderOf(script);
    std::vector<AutoPlayRecord> records = synthesiseReplay(script);
    if (!writeReplayFile(dir + "/battle", header, records)) return false;
    // The states of three players over 21 frames alone make 63 records, so the places changed
    // below exist.
    std::vector<AutoPlayRecord> damaged(records.begin(), records.begin() + std::min<size_t>(records.size(), 12));
    // Each change spoils one field of one record and leaves the rest as the battle made it, so a
    // reader gets past the sound parts and meets one fault at a time.
    damaged[1].slot = 200;
    damaged[2].length = 1000;
    // A NaN compares false with everything, unlike the huge but finite clock given to a later
    // record.
    damaged[3].clock = std::nanf("");
    damaged[5].message[1] = 0xff;
    damaged[6].clock = 1e30f;
    if (!writeReplayFile(dir + "/damaged", header, damaged)) return false;
    AutoPlayHeader otherMap = header;
    otherMap.map = 999;
    otherMap.gameType = 99;
    return writeReplayFile(dir + "/bad-header", otherMap, damaged);
}

QORVDATA_REGISTER(Command{"replay", "SCRIPT OUT               a synthesised battle as an auto-play file", replayCommand});
QORVDATA_REGISTER(GameStep{60, "demo replays", writeDemoReplays});
QORVDATA_REGISTER(SeedMaker{"playback", replaySeeds});
}  // namespace

// Keys may come in any order, and the last one wins. Keys left out keep what out already holds,
// and after a failure out may have been filled in part.
bool parseReplayScript(const std::string& text, ReplayScript& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so that the number in an error matches the text file.
        ++number;
        const size_t hash = line.find('#');
        // The comment mark works anywhere in a line, so neither a title nor a file name can
        // contain it.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::string rest;
        std::getline(words >> std::ws, rest);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        char* end = nullptr;
        const double value = std::strtod(rest.c_str(), &end);
        // The whole value has to be a number: 12abc, infinity and an empty value fail, while 1e3
        // passes.
        const bool numeric = !rest.empty() && end && *end == '\0' && std::isfinite(value);
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (key == "file") {
            // The name is joined to the output folder, so a slash is refused to keep the file
            // directly in it.
            if (rest.empty() || rest.find('/') != std::string::npos || rest.size() > 63) return fail("a plain file name");
            out.file = rest;
        } else if (key == "title") {
            if (rest.size() > 31) return fail("a title of at most 31 characters");
            out.title = rest;
        } else if (!numeric) {
            // Stands ahead of the numeric keys so that none of them has to check for itself. An
            // unknown key with a value that is no number also ends here.
            return fail("a number");
        } else if (key == "map") {
            out.map = static_cast<int>(value);
        } else if (key == "type") {
            out.gameType = static_cast<int>(value);
        } else if (key == "fraglimit") {
            out.fragLimit = static_cast<int>(value);
        } else if (key == "timelimit") {
            out.timeLimit = static_cast<int>(value);
        } else if (key == "players") {
            // The range is checked before the fraction is cut off, so 0.5 and 16.5 are refused and
            // 2.9 means 2.
            if (value < 1 || value > kMaxPlayers) return fail("1 to 16 players");
            out.players = static_cast<int>(value);
        } else if (key == "seconds") {
            if (value <= 0 || value > 3600) return fail("0 to 3600 seconds");
            out.seconds = static_cast<float>(value);
        } else if (key == "rate") {
            if (value < 1 || value > 100) return fail("1 to 100 states a second");
            out.rate = static_cast<int>(value);
        } else if (key == "seed") {
            out.seed = static_cast<uint32_t>(value);
        } else if (key == "inner") {
            out.innerRadius = static_cast<float>(value);
        } else if (key == "outer") {
            out.outerRadius = static_cast<float>(value);
        } else if (key == "height") {
            out.height = static_cast<float>(value);
        } else {
            return fail("an unknown key");
        }
    }
    if (out.file.empty()) {
        error = "no file name";
        return false;
    }
    return true;
}

AutoPlayHeader replayHeaderOf(const ReplayScript& script) {
    AutoPlayHeader h{};
    h.version = kAutoPlayVersion;
    h.origin = 1;
    h.map = script.map;
    std::snprintf(h.title, sizeof h.title, "%s", script.title.c_str());
    h.useCustomMaps = 0;
    h.gameType = script.gameType;
    h.fragLimit = script.fragLimit;
    h.timeLimit = script.timeLimit;
    return h;
}

// The Battle lasts only for this expression, so its reference to script stays valid and the caller
// gets records of its own.
std::vector<AutoPlayRecord> synthesiseReplay(const ReplayScript& script) { return Battle(script).run(); }

// Stops at the first record that fails; whatever was written by then stays on disk.
bool writeReplayFile(const std::string& path, const AutoPlayHeader& header, const std::vector<AutoPlayRecord>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "qorvdata: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = writeAutoPlayHeader(header, f);
    for (size_t i = 0; ok && i < records.size(); ++i) ok = writeAutoPlayRecord(records[i], f);
    // fclose comes first in the condition so that the file is closed even after a failed write.
    // Its result counts because buffered bytes may only be written at that point.
    return std::fclose(f) == 0 && ok;
}

}  // namespace qorvdata
