// Seeds of the battle message fuzz target: a battle's traffic of every type from the slots that
// may send it, the same traffic forged from other slots and cut or padded to other lengths, in
// each state a station receives in.
#include <cstdio>
#include <string>
#include <vector>

#include "BattleMessageScenario.h"
#include "Registry.h"
#include "battle/BattleMessage.h"

namespace qorvdata {
namespace {

// The sender is kept apart from the slot written inside the message, so a forgery can change one
// and leave the other.
struct Sent {
    int sender;
    BattleMessage message;
};

// One message of each type as a real sender in slot `from` would make it.
std::vector<Sent> traffic(int from) {
    // Seventeen messages in a fixed order: status, player entry, two actor states, ten events, two
    // emblem pieces and the item timers. battleMessageSeeds relies on that order when it keeps
    // only the first four.
    std::vector<Sent> out;
    // Stores a copy, so the single m can be written again for the next message.
    auto add = [&](const BattleMessage& m) { out.push_back({from, m}); };
    BattleMessage m;

    StatusFields status;
    status.slot = static_cast<uint8_t>(from);
    status.map = 1;
    status.nextMap = 2;
    status.gameType = 0;
    status.nextGameType = 1;
    status.missionTime = 40;
    // Sets bits 1 and 2.
    status.askEntryMask = 0x6;
    status.askEmblemMask = 0x1;
    status.frags = 3;
    status.teamFrags[1] = 2;
    status.takenItemPoint = 1;
    writeStatus(status, m);
    add(m);

    PlayerEntryFields entry;
    std::snprintf(entry.name, sizeof entry.name, "Seed%d", from);
    entry.character = 2;
    entry.team = 1;
    entry.level = 7;
    entry.slot = static_cast<uint8_t>(from);
    for (uint8_t& p : entry.part) p = 2;
    entry.item[0] = 1;
    entry.item[1] = 4;
    entry.hue[0] = 120;
    writePlayerEntry(entry, m);
    add(m);

    ActorStateFields state;
    state.actor = static_cast<uint8_t>(from);
    state.isAlive = 1;
    state.x = 500;
    state.z = -300;
    state.yaw = 64;
    state.pitch = 250;
    state.speed[0] = 12;
    state.blend[0] = 9;
    state.thirdAngle = 255;
    state.hitReport = kHitReported | kHitDestroyed | 2;
    state.hitWeapon = 1;
    state.guided[0] = GuidedRecord{GUIDED_ACTIVE | GUIDED_FIRED | GUIDED_AT_ACTOR, 2, 10, 20, 30};
    state.guided[1] = GuidedRecord{GUIDED_ACTIVE | GUIDED_ARRIVED, 1, -5, 0, 5};
    writeActorState(state, m);
    add(m);
    // The same actor again, now not alive and with a flag set; the guided records and the hit
    // report carry over from the first message.
    state.flags = 0x4000;
    state.isAlive = 0;
    writeActorState(state, m);
    add(m);

    EventFields e;
    e.marker = kEventMarker;
    e.slot = static_cast<uint8_t>(from);
    e.code = 2;
    e.team = 1;
    std::snprintf(e.text, sizeof e.text, "hello from %d", from);
    std::snprintf(e.name, sizeof e.name, "Seed%d", from);
    for (uint8_t type : {BMSG_CHEAT, BMSG_CHAT, BMSG_CONNECTED, BMSG_JOIN_TEAM, BMSG_CHANGE_TEAM, BMSG_SERVER_END,
                         BMSG_FRAG_LIMIT, BMSG_TIME_LIMIT, BMSG_COUNTDOWN, BMSG_LEFT}) {
        // The ten types share one set of fields, so only the type differs between these messages.
        writeEvent(type, e, m);
        add(m);
    }

    EmblemFields emblem;
    emblem.slot = static_cast<uint8_t>(from);
    emblem.firstPixel = 368;
    emblem.rgb[0][0] = 200;
    writeEmblem(emblem, m);
    add(m);
    // A second piece with a negative start, beside the ordinary one at 368.
    emblem.firstPixel = -1;
    writeEmblem(emblem, m);
    add(m);

    ItemTimerFields timers;
    timers.value[0] = 3;
    timers.value[3] = 15;
    writeItemTimers(timers, m);
    add(m);
    return out;
}

// The length byte is only what the record claims; the whole message is written whatever it says.
// Records therefore stay 66 bytes long and a false length does not shift the ones after it.
// Seventeen records give 1 + 17 * 66 = 1123 bytes.
std::string input(uint8_t setting, const std::vector<Sent>& records, int length = kBattleMessageSize) {
    std::string out(1, static_cast<char>(setting));
    for (const Sent& r : records) {
        // A sender of -1 is stored as 0xFF, which reads back as -1 from a signed byte.
        out += static_cast<char>(static_cast<int8_t>(r.sender));
        out += static_cast<char>(length);
        out.append(reinterpret_cast<const char*>(r.message.bytes), kBattleMessageSize);
    }
    return out;
}

// Three stations, three states and team play on or off make 18 settings with two files each; four
// more files cover odd lengths and senders. The first file that cannot be written ends the run
// with false.
bool battleMessageSeeds(const std::string& dir) {
    struct Station {
        const char* name;
        int slot;
    } stations[] = {{"joiner", 1}, {"host", 0}, {"noslot", kBattleFuzzNoSlot}};
    struct State {
        const char* name;
        BattleFuzzState state;
    } states[] = {{"loading", BATTLE_FUZZ_LOADING}, {"battle", BATTLE_FUZZ_PLAYING}, {"replay", BATTLE_FUZZ_REPLAY}};
    for (const Station& station : stations) {
        for (const State& state : states) {
            for (bool team : {false, true}) {
                // For the joiner in a team battle this is 1 + 4 + (1 << 4) = 21.
                const uint8_t setting = battleFuzzSetting(state.state, team, station.slot);
                const std::string stem = dir + "/" + station.name + "-" + state.name + (team ? "-team" : "");
                // The host and the player in slot 2 speak; a forger in slot 3 says the same.
                std::vector<Sent> rightful = traffic(0);
                // Together the two speakers make 34 records, within the target's limit of 64.
                for (const Sent& s : traffic(2)) rightful.push_back(s);
                std::vector<Sent> forged = traffic(2);
                // Only the sender changes; the messages still name slot 2, so the two disagree.
                for (Sent& s : forged) s.sender = 3;
                if (!writeFile(stem + ".bin", input(setting, rightful)) ||
                    !writeFile(stem + "-forged.bin", input(setting, forged)))
                    return false;
            }
        }
    }
    // Lengths other than 64, and senders outside the player slots.
    std::vector<Sent> some = traffic(2);
    // Keeps the status, the player entry and both actor states.
    some.resize(4);
    const uint8_t battle = battleFuzzSetting(BATTLE_FUZZ_PLAYING, false, 1);
    if (!writeFile(dir + "/length63.bin", input(battle, some, 63)) ||
        !writeFile(dir + "/length65.bin", input(battle, some, 65)))
        return false;
    // The same four messages serve again, with the full length and only the sender altered: first
    // below slot 0, then at 16, one above the highest value that the setting byte's four slot bits
    // can hold.
    for (Sent& s : some) s.sender = -1;
    if (!writeFile(dir + "/sender-negative.bin", input(battle, some))) return false;
    for (Sent& s : some) s.sender = 16;
    return writeFile(dir + "/sender16.bin", input(battle, some));
}

}  // namespace

QORVDATA_REGISTER(qorvdata::SeedMaker{"battlemessages", battleMessageSeeds});

}  // namespace qorvdata
