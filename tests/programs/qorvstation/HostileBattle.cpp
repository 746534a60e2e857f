/*
 * Takes part in a battle session for the tests, as a joiner or as its host, and sends records of a
 * chosen form while counting what the others send. As a joiner it works on the bare transport: it
 * joins, waits for its slot, introduces itself as the form requires, then sends on separate clocks
 * for mech state, player entry and the form's own record. As a host it goes through the session
 * layer, sends honest status until a joiner's mech is alive, then mixes in extreme clocks and
 * finally ends the game. Both ways share the tally of heard records, printed once a second and at
 * the end.
 */
#include "tests/programs/qorvstation/HostileBattle.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "battle/BattleMessage.h"
#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "world/Actor.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kStatePeriod = 0.05;  // a living mech's state, as a real station sends it
constexpr double kEntryPeriod = 2.0;
// Just below the largest finite float, about 3.4e38: still a finite number, but far beyond what an
// integer count of seconds can hold.
constexpr float kHugeFraction = 3e38f;
constexpr int32_t kLargestSeconds = INT32_MAX;

const char* const kJoinedForms[] = {"ask-emblem",  "ask-entry", "emblem-none", "unknown-state", "claim-frags",
                                    "false-kills", "respawn",   "take-items",  "huge-clocks",   "entry-flood",
                                    "connected",   "chat",      "listen"};

// Forms whose player is set up and whose mech lives beside what they send.
bool isLiving(const std::string& form) {
    // These get an entry and a team join at the start and a fresh entry every two seconds. Three
    // of them also get a state on its own period; false-kills and respawn send their states as the
    // form's records.
    return form == "claim-frags" || form == "false-kills" || form == "respawn" || form == "take-items" ||
           form == "huge-clocks";
}

int32_t readI32(const uint8_t* p) {
    // Little-endian, whatever the machine: bytes 0, 1, 0, 0 give 256. Each byte is widened to
    // unsigned before the shift, so a high top byte is not shifted into a sign bit.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// What the other stations sent, by slot and type, and the host's first item timers.
struct Heard {
    long count[kPlayerSlotCount][kBattleMessageTypeCount] = {};
    bool timersShown = false;

    // Expects a whole record. Slot and type come from the other side, so both are checked before
    // they index the table; a record outside it is not counted.
    void take(int slot, const uint8_t* record) {
        const int type = record[1];
        if (slot < 0 || slot >= kPlayerSlotCount || type >= kBattleMessageTypeCount) return;
        ++count[slot][type];
        // Only the first item timers from slot 0, the host's, are printed: they show how many item
        // points the host held as taken when this station came in.
        if (type == BMSG_ITEM_TIMERS && slot == 0 && !timersShown) {
            BattleMessage m;
            std::memcpy(m.bytes, record, sizeof m.bytes);
            const ItemTimerFields f = readItemTimers(m);
            int taken = 0;
            for (uint8_t v : f.value) taken += v != 0;
            std::printf("hostile item-timers taken=%d\n", taken);
            timersShown = true;
        }
    }
    // Lists the nonzero counts as slot:type:count, so 0:3:12,2:5:1 means twelve records of type 3
    // from slot 0 and one of type 5 from slot 2. The list is empty when nothing was heard.
    void report(long sent) const {
        std::string list;
        for (int s = 0; s < kPlayerSlotCount; ++s)
            for (int t = 0; t < kBattleMessageTypeCount; ++t)
                if (count[s][t])
                    list += (list.empty() ? "" : ",") + std::to_string(s) + ":" + std::to_string(t) + ":" +
                            std::to_string(count[s][t]);
        std::printf("hostile sent=%ld heard=%s\n", sent, list.c_str());
        std::fflush(stdout);
    }
};

// A joined station on the bare transport: its slot, its numbering, what it heard.
struct BattleLink {
    platform::SessionNetwork link{platform::SessionProvider::internet};
    // Stays -1 until the host's slot message arrives in take; send must not be used before that,
    // as it writes the slot into each message.
    int slot = -1;
    int number = 0;
    long sent = 0;
    Heard heard;

    // Takes what waits; false once the host has ended the link.
    bool take() {
        platform::SessionEvent e;
        while (link.receive(e)) {
            // Skipping anything shorter than a control message is what makes the reads of the type
            // and of byte 4 below valid.
            if (e.kind != platform::SessionEvent::message || e.size < kControlMessageSize) continue;
            const int32_t type = readI32(e.data);
            // A slot counts only when it comes from the host itself and lies within the table.
            if (type == NETMSG_SLOT && e.player == link.hostPlayerId() && e.data[4] < kPlayerSlotCount)
                slot = e.data[4];
            if (type == NETMSG_PACKET && e.size >= kPacketMessageSize)
                heard.take(e.data[4], e.data + kPacketHeaderSize);
        }
        return link.hostPlayerId() != 0;
    }
    // Writes the link's next number into the caller's record, then wraps it in a packet message
    // under our slot.
    void send(BattleMessage& m) {
        uint8_t message[kPacketMessageSize] = {};
        message[0] = NETMSG_PACKET;
        message[4] = static_cast<uint8_t>(slot);
        message[5] = kPacketRecordSize;
        m.bytes[0] = static_cast<uint8_t>(number);
        std::memcpy(message + kPacketHeaderSize, m.bytes, kPacketRecordSize);
        if (link.send(0, false, message, sizeof message)) {
            // The number moves on only when the link took the message, so a refused send leaves no
            // gap for the receivers. It wraps from 127 to 0.
            number = (number + 1) & 127;
            ++sent;
        }
    }
};

// What a form sends of its player and mech.
struct Player {
    int slot;
    std::string name;
    // Flipping it makes the next state look like a newly placed mech instead of the same one.
    bool odd = false;  // the parity of its mech's spawn count

    EventFields named() const {
        EventFields e;
        e.slot = static_cast<uint8_t>(slot);
        e.team = static_cast<int8_t>(slot);  // without teams a player is a team of its own
        std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
        return e;
    }
    BattleMessage event(uint8_t type) const {
        BattleMessage m;
        writeEvent(type, named(), m);
        return m;
    }
    // Variant 0 gives parts 1, 2, 1, 2, 1 and variant 1 gives 2, 1, 2, 1, 2, with hues shifted by
    // 37, so alternating the two changes every part and hue each time.
    BattleMessage entry(int variant = 0) const {
        PlayerEntryFields f;
        std::snprintf(f.name, sizeof f.name, "%s", name.c_str());
        f.team = static_cast<int8_t>(slot);
        f.level = 1;
        f.slot = static_cast<uint8_t>(slot);
        for (int part = 0; part < 5; ++part) f.part[part] = static_cast<uint8_t>(1 + (variant + part) % 2);
        f.item[0] = 1;  // the first weapon of the table
        for (int i = 0; i < 10; ++i) f.hue[i] = static_cast<uint8_t>(variant * 37 + i);
        BattleMessage m;
        writePlayerEntry(f, m);
        return m;
    }
    // With hitBy at 0 or above, the state also reports that this mech was hit and destroyed by
    // that slot, of which the low four bits are kept. The default of -1 reports no hit.
    BattleMessage state(bool alive, int hitBy = -1) const {
        ActorStateFields f;
        f.flags = odd ? ACTOR_ODD_SERIAL : 0;
        f.isAlive = alive ? 1 : 0;
        f.actor = static_cast<uint8_t>(slot);
        // Where the start points stand, away from the middle and its items.
        f.x = 1200;
        f.y = 60;
        if (hitBy >= 0) {
            f.hitReport = static_cast<uint8_t>(kHitReported | kHitDestroyed | (hitBy & 15));
            f.hitWeapon = 0;
        }
        BattleMessage m;
        writeActorState(f, m);
        return m;
    }
    // Takes the form's fields by value and fills in the rest. The map and game type fields go out
    // as -1, since naming the map is left to the host.
    BattleMessage status(StatusFields f) const {
        f.slot = static_cast<uint8_t>(slot);
        f.map = f.nextMap = f.gameType = f.nextGameType = -1;
        f.stageMap = -1;
        BattleMessage m;
        writeStatus(f, m);
        return m;
    }
};

// One record of the form, the n-th.
BattleMessage formRecord(const std::string& form, Player& p, long n, int target) {
    // Forms that only change status fields set them here and fall through to the status at the
    // end; the others return a record of their own. The player is passed by reference because
    // respawn and false-kills change its spawn parity.
    StatusFields f;
    // Point 0 is a real item point, so none is written as -1. The take-items form then claims
    // points 0 to 15 in turn.
    f.takenItemPoint = -1;
    // All sixteen bits set: it asks for every slot at once, in each record.
    if (form == "ask-emblem") f.askEmblemMask = 0xFFFF;
    if (form == "ask-entry") f.askEntryMask = 0xFFFF;
    if (form == "claim-frags") f.frags = 32767;
    if (form == "take-items") f.takenItemPoint = static_cast<int16_t>(n % 16);
    if (form == "huge-clocks" && n % 2 == 0) {
        f.missionFraction = kHugeFraction;
        f.playFraction = kHugeFraction;
    } else if (form == "huge-clocks") {
        // Clocks a frame from their largest: the next whole second would wrap them.
        f.missionTime = f.playSeconds = kLargestSeconds;
        f.missionFraction = f.playFraction = 0.99f;
    }
    if (form == "emblem-none") {
        EmblemFields e;
        e.slot = static_cast<uint8_t>(p.slot);
        e.firstPixel = -1;
        BattleMessage m;
        writeEmblem(e, m);
        return m;
    }
    if (form == "unknown-state") return p.state(true);
    if (form == "entry-flood") return p.entry(static_cast<int>(n % 2));
    if (form == "connected") return p.event(BMSG_CONNECTED);
    if (form == "chat") {
        EventFields e = p.named();
        e.team = -1;
        std::snprintf(e.text, sizeof e.text, "line %ld", n);
        BattleMessage m;
        writeEvent(BMSG_CHAT, e, m);
        return m;
    }
    if (form == "respawn") {
        // Flipped before each state, so every record claims a new spawn without a death in
        // between.
        p.odd = !p.odd;
        return p.state(true);
    }
    if (form == "false-kills") {
        // Alive, then destroyed by the target, then placed anew.
        if (n % 2 == 0) return p.state(true);
        // The death is built before the flip, so it belongs to the life just shown: record 0 is
        // alive and even, 1 destroyed and even, 2 alive and odd.
        BattleMessage m = p.state(false, target);
        p.odd = !p.odd;
        return m;
    }
    return p.status(f);
}

}  // namespace

// Covers both kinds: the forms that join go with runBattleForm, the one hosting form with
// runBattleHost.
bool isBattleForm(const std::string& form) {
    for (const char* f : kJoinedForms)
        if (form == f) return true;
    return isBattleHostForm(form);
}

bool isBattleHostForm(const std::string& form) { return form == "host-clocks"; }

// Returns 3 when the join fails or no slot comes, and 0 otherwise, also when the host ends the
// link midway; the printed line tells that case apart. The rate in the options must be above zero,
// as the record period is 1 divided by it.
int runBattleForm(const HostileOptions& o, const platform::SessionId& instance,
                  const volatile std::sig_atomic_t& stop) {
    BattleLink b;
    b.link.setLocalAddress(o.from, 0);
    uint32_t id = 0;
    const platform::JoinOutcome outcome =
        b.link.join(o.address, o.port, kApplicationGuid, instance, o.name.c_str(), id);
    if (outcome != platform::JoinOutcome::joined) {
        std::printf("hostile join result=%d\n", static_cast<int>(outcome));
        return 3;
    }
    const auto joinedAt = Clock::now();
    // The slot is set inside take, so the wait has to keep calling it. It gives up after thirty
    // seconds, on stop, or when the host ends the link.
    while (!stop && b.take() && b.slot < 0 && Clock::now() - joinedAt < Seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (b.slot < 0) {
        std::printf("hostile no slot\n");
        return 3;
    }
    std::printf("hostile joined slot=%d\n", b.slot);
    std::fflush(stdout);

    Player p{b.slot, o.name};
    const bool living = isLiving(o.form);
    const bool quiet = o.form == "listen";
    // As a real station joins: it says it has connected, sends its set-up and joins the fight.
    if (o.form != "unknown-state" && o.form != "connected") {
        // Left out for unknown-state, whose states then come from a station that never announced
        // itself, and for connected, which sends this event as its own record.
        BattleMessage m = p.event(BMSG_CONNECTED);
        b.send(m);
    }
    if (living) {
        BattleMessage entry = p.entry();
        b.send(entry);
        BattleMessage join = p.event(BMSG_JOIN_TEAM);
        b.send(join);
    }
    const auto start = Clock::now();
    const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / o.rate));
    const auto statePeriod = std::chrono::duration_cast<Clock::duration>(Seconds(kStatePeriod));
    const auto entryPeriod = std::chrono::duration_cast<Clock::duration>(Seconds(kEntryPeriod));
    // The first entry has just been sent, so the next is due a full period later; records and
    // states start at once.
    auto nextRecord = start, nextState = start, nextEntry = start + entryPeriod;
    auto nextReport = start + std::chrono::seconds(1);
    long n = 0;
    bool alive = true;
    // A station that got no processor for a while goes on at its rate, without making up for
    // it: a burst of the records it missed could pass its budget at the host.
    const auto lateBy = std::chrono::milliseconds(100);
    // With a period of 10 ms and a pause of 500 ms, the due time jumps to now and one record goes
    // out, not fifty. Delays up to 100 ms are still made up, one record a pass.
    auto noBacklog = [&](Clock::time_point& next, Clock::time_point now) {
        if (now - next > lateBy) next = now;
    };
    // Incoming messages are taken before anything is sent. When stop ends the loop, alive keeps
    // its last value, so the station below still leaves properly.
    while (!stop && (alive = b.take()) && (o.seconds <= 0 || Clock::now() - start < Seconds(o.seconds))) {
        const auto now = Clock::now();
        noBacklog(nextRecord, now);
        noBacklog(nextState, now);
        // The mech lives on its own period, unless the form moves it itself.
        if (living && o.form != "false-kills" && o.form != "respawn" && now >= nextState) {
            // Not for false-kills and respawn: an extra living state between their records would
            // break the order of deaths and spawns they send.
            BattleMessage m = p.state(true);
            b.send(m);
            nextState += statePeriod;
        }
        if (living && now >= nextEntry) {
            BattleMessage m = p.entry();
            b.send(m);
            nextEntry += entryPeriod;
        }
        if (!quiet && now >= nextRecord) {
            BattleMessage m = formRecord(o.form, p, n++, o.target);
            b.send(m);
            nextRecord += period;
        }
        if (now >= nextReport) {
            b.heard.report(b.sent);
            nextReport += std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    b.heard.report(b.sent);
    // A link the host has ended needs no leaving; in the other cases the station says goodbye
    // itself.
    if (!alive)
        std::printf("hostile dropped sent=%ld\n", b.sent);
    else
        b.link.leave(200);
    return 0;
}

// Unlike the joining forms, this one goes through the session layer's own calls, so pnPump has to
// run regularly, also in the closing wait. Returns 3 when the session cannot be opened.
int runBattleHost(const HostileOptions& o, const volatile std::sig_atomic_t& stop) {
    if (!openProvider(PROVIDER_TCPIP, nullptr) || !hostSession("Hostile", o.name.c_str(), 0, 16, 0, 99, 10, 0)) {
        std::printf("hostile host failed\n");
        return 3;
    }
    pnInit(1);
    std::printf("hostile hosting port=%u\n", sessionPort());
    std::fflush(stdout);
    Heard heard;
    long sent = 0;
    const auto start = Clock::now();
    auto nextStatus = start;
    auto nextReport = start + std::chrono::seconds(1);
    // The largest time stands for not yet: the comparison with now stays false until a joiner's
    // mech is seen alive.
    auto hostileFrom = Clock::time_point::max();
    // Counted from the first living joiner, not from the start, and ten seconds when none are
    // given.
    const double hostileSeconds = o.seconds > 0 ? o.seconds : 10.0;
    bool ended = false;
    auto send = [&](BattleMessage& m) { sent += pnSendPacketData(kPacketRecordSize, m.bytes); };
    while (!stop && !ended) {
        pnPump();
        int slot = 0, size = 0;
        uint8_t record[kPacketRecordSize];
        int r;
        // Any result but 0 keeps the loop going, but only 1 brings a record to count.
        while ((r = pnReceivePacketData(&slot, &size, record)) != 0) {
            if (r == 1) {
                heard.take(slot, record);
                // A joiner's mech lives: the fight is on there.
                if (record[1] == BMSG_ACTOR_STATE && (record[4] & 1) && hostileFrom == Clock::time_point::max()) {
                    hostileFrom = Clock::now();
                    std::printf("hostile joiner alive\n");
                    std::fflush(stdout);
                }
            }
            pnPump();
        }
        const auto now = Clock::now();
        const double clock = Seconds(now - start).count();
        if (now >= nextStatus) {
            // The host's status names the map; past the hostile start every other one is hostile.
            StatusFields f;
            f.slot = 0;
            f.map = f.nextMap = 0;
            f.gameType = f.nextGameType = 0;
            f.stageMap = 0;
            // Whole seconds and the rest apart: 12.75 seconds go out as 12 and 0.75.
            f.missionTime = static_cast<int32_t>(clock);
            f.missionFraction = static_cast<float>(clock - f.missionTime);
            f.takenItemPoint = -1;
            // As sent goes up by one, its low two bits pick the status: 0 and 2 honest, 1 the
            // largest seconds, 3 the huge fractions. The honest ones in between keep a joiner
            // supplied with a normal clock.
            const bool hostile = now >= hostileFrom && (sent & 1);
            if (hostile && (sent & 2)) {
                f.missionFraction = f.playFraction = kHugeFraction;
            } else if (hostile) {
                f.missionTime = f.playSeconds = kLargestSeconds;
                f.missionFraction = f.playFraction = 0.99f;
            }
            BattleMessage m;
            writeStatus(f, m);
            send(m);
            // Twice a second while waiting for a living mech, then every 50 ms.
            nextStatus += std::chrono::milliseconds(hostile || now >= hostileFrom ? 50 : 500);
        }
        if (hostileFrom != Clock::time_point::max() && now - hostileFrom > Seconds(hostileSeconds)) {
            EventFields e;
            e.marker = kEventMarker;
            BattleMessage m;
            writeEvent(BMSG_SERVER_END, e, m);
            // Sent five times, so that losing one copy does not leave a joiner without the end.
            for (int i = 0; i < 5; ++i) send(m);
            std::printf("hostile game ended\n");
            ended = true;
        }
        if (now >= nextReport) {
            heard.report(sent);
            nextReport += std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The joiners leave at the end; the session stays until they have gone or the test stops it.
    const auto until = Clock::now() + std::chrono::seconds(30);
    // Lasts the full thirty seconds unless stop ends it, and is skipped when stop already ended
    // the loop above. Records are still drained here but not counted, so the last report covers
    // the battle only.
    while (!stop && Clock::now() < until) {
        pnPump();
        int slot = 0, size = 0;
        uint8_t record[kPacketRecordSize];
        while (pnReceivePacketData(&slot, &size, record) != 0) pnPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    heard.report(sent);
    closeProvider();
    return 0;
}
