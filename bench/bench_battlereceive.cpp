// What one received battle record costs this station, on Dunes with the demo folder's parts:
// the plain ones (a known mech's state, a status), and the ones that make this station build
// or paint (a new mech of the sender's own, another set-up in its entry, a team change), each
// as one record and as a flood, which the sender's budgets cut short. A frame takes at most
// 256 records, so a record that costs more than a frame's share in a flood stalls the others.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "battle/BattleMessage.h"
#include "bench/DemoStage.h"
#include "engine/MathFunction.h"
#include "net/PacketChannel.h"
#include "shell/HangarSelection.h"

namespace {

constexpr int kLocal = 1;
constexpr int kSender = 2;

struct Receiver : DemoStage {
    Receiver() : DemoStage("Dunes") {
        if (!loaded) return;
        initMathFunction();
        Console& c = *console;
        c.startPlayBy(1, 1);
        c.mode = 2;
        c.localPlayerIndex = kLocal;
        Stage& s = stage();
        s.resetActorPool();
        s.localActorIndex = kLocal;
        resetHangarSelection();
        const HangarSelection& pick = savedSelection;
        for (int slot : {kLocal, kSender})
            s.setActorTypeBy(slot, slot == kLocal ? "Self" : "Sender", 0, slot, pick.parts[0], pick.parts[1],
                             pick.parts[2], pick.parts[3], pick.parts[4], 0, -1, -1, -1, -1, -1);
        s.addLocalActorBy(kLocal, -1, kLocal, ActorInit{kLocal, 0, {}, 0.0f, 0.0f});
        s.missionTime = 60;
        receive(state(false));
    }
    void receive(const BattleMessage& m) { console->receiveBattleMessageBy(kSender, kBattleMessageSize, m.bytes); }
    static BattleMessage state(bool odd) {
        ActorStateFields f;
        f.actor = kSender;
        f.isAlive = 1;
        f.flags = odd ? ACTOR_ODD_SERIAL : 0;
        f.x = 1200;
        f.y = 60;
        BattleMessage m;
        writeActorState(f, m);
        return m;
    }
    static BattleMessage entry(int variant) {
        PlayerEntryFields f;
        std::snprintf(f.name, sizeof f.name, "Sender");
        f.team = kSender;
        f.level = 1;
        f.slot = kSender;
        for (int part = 0; part < 5; ++part) f.part[part] = static_cast<uint8_t>(1 + (variant + part) % 2);
        f.item[0] = static_cast<uint8_t>(1 + variant % 2);
        for (int i = 0; i < 10; ++i) f.hue[i] = static_cast<uint8_t>(variant * 37 + i);
        BattleMessage m;
        writePlayerEntry(f, m);
        return m;
    }
    static BattleMessage teamChange(int team) {
        EventFields e;
        e.slot = kSender;
        e.team = static_cast<int8_t>(team);
        std::snprintf(e.name, sizeof e.name, "Sender");
        BattleMessage m;
        writeEvent(BMSG_CHANGE_TEAM, e, m);
        return m;
    }
    static BattleMessage status() {
        StatusFields f;
        f.slot = kSender;
        f.map = f.nextMap = f.gameType = f.nextGameType = -1;
        f.missionTime = 60;
        f.takenItemPoint = -1;
        BattleMessage m;
        writeStatus(f, m);
        return m;
    }
    // Budgets as a sender that has asked nothing yet; flood cases keep what they spent.
    void freshBudgets() { console->peerLedgers[kSender] = PeerLedger{}; }
};

Receiver& receiver() {
    static Receiver r;
    return r;
}

template <typename Step>
void run(benchmark::State& state, Step step) {
    Receiver& r = receiver();
    if (!r.loaded) {
        state.SkipWithError("the demo game folder is missing");
        return;
    }
    long n = 0;
    for (auto _ : state) step(r, n++);
    state.SetItemsProcessed(state.iterations());
}

void stateOfAKnownMech(benchmark::State& state) {
    run(state, [](Receiver& r, long) { r.receive(Receiver::state(false)); });
}
void status(benchmark::State& state) {
    run(state, [](Receiver& r, long) { r.receive(Receiver::status()); });
}
void newMechBuilt(benchmark::State& state) {
    run(state, [](Receiver& r, long n) {
        r.freshBudgets();
        r.receive(Receiver::state(n % 2 == 1));
    });
}
void newMechFlood(benchmark::State& state) {
    run(state, [](Receiver& r, long n) { r.receive(Receiver::state(n % 2 == 1)); });
}
void entryOfAnotherSetUp(benchmark::State& state) {
    run(state, [](Receiver& r, long n) { r.receive(Receiver::entry(static_cast<int>(n % 2))); });
}
void teamChange(benchmark::State& state) {
    run(state, [](Receiver& r, long n) { r.receive(Receiver::teamChange(kSender + static_cast<int>(n % 2))); });
}

}  // namespace

BENCHMARK(stateOfAKnownMech);
BENCHMARK(status);
BENCHMARK(newMechBuilt);
BENCHMARK(newMechFlood);
BENCHMARK(entryOfAnotherSetUp);
BENCHMARK(teamChange);
BENCHMARK_MAIN();
