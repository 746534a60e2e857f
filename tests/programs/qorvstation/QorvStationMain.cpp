// qorvstation: one station of a network session through the game's own session layer, for
// tests and benchmarks run across processes and network namespaces.
//
//   qorvstation host [--kind 0|1] [--max N] [--port P] [--rate N] [--seconds S] [--name NAME]
//   qorvstation join [ADDRESS[:PORT]] [--kind 0|1] [--port P] [--rate N] [--seconds S] [--name NAME]
//   qorvstation enumerate [ADDRESS[:PORT]] [--kind 0|1] [--port P] [--seconds S]
//   qorvstation hostile ADDRESS:PORT --form FORM [--rate N] [--seconds S] [--target SLOT]
//                       [--from A.B.C.D] [--addresses N] [--name NAME]
//   qorvstation fakehost --port P --form FORM [--rate N] [--seconds S]
//
// A host or joiner sends N 64-byte records a second once it holds a slot, takes every record
// that arrives, and prints what happens as lines on standard output:
//   hosting port=P | joined id=ID | join result=R
//   slot S                                  this station's slot
//   peer slot=S id=ID | peer slot=S left    the slot table changed
//   session closed
//   report slot=S sent=N gaps=G closed=C dropped=D from=0:N,1:N,...   every second and at the end
//   session name=NAME address=TEXT players=C/M      (enumerate: each session listed)
// Without an address a joiner or an enumeration broadcasts its query to the session port.
// A hostile station sends one form of net/HostileInputs.md and says what happens (see
// HostileStation.h, and HostileBattle.h for the battle forms); --from and --addresses give the
// local addresses a cycle or a rejoin joins from. A fake host floods the joiner it welcomes (see
// FakeHost.h).
// It ends after S seconds (0: never), at SIGTERM or SIGINT (a host closes its session first),
// or when its session is closed. Exit code 0, or 2 for bad arguments, 3 when the session
// cannot be opened.
#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionList.h"
#include "net/SessionMessages.h"
#include "platform/base/Counter.h"
#include "platform/registry/RegistryStore.h"
#include "platform/session/SessionNetwork.h"
#include "shell/RegistrySettings.h"
#include "tests/programs/qorvstation/FakeHost.h"
#include "tests/programs/qorvstation/HostileStation.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onStopSignal(int) { stopRequested = 1; }

struct Options {
    std::string mode;
    std::string address;
    int kind = PROVIDER_TCPIP;
    int maxPlayers = 16;
    int port = 0;
    double rate = 20;
    double seconds = 0;
    std::string name = "station";
    HostileOptions hostile;
};

// "A.B.C.D" into a host-order address; false for anything else.
bool parseAddress(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = ntohl(a.s_addr);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.mode = argv[1];
    int i = 2;
    if ((o.mode == "join" || o.mode == "enumerate" || o.mode == "hostile") && i < argc && argv[i][0] != '-')
        o.address = argv[i++];
    if (o.mode != "host" && o.mode != "join" && o.mode != "enumerate" && o.mode != "hostile" && o.mode != "fakehost")
        return false;
    HostileOptions& h = o.hostile;
    bool rateGiven = false;
    for (; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--kind")
            o.kind = std::atoi(value);
        else if (flag == "--max")
            o.maxPlayers = std::atoi(value);
        else if (flag == "--port")
            o.port = std::atoi(value);
        else if (flag == "--rate") {
            o.rate = std::atof(value);
            rateGiven = true;
        }
        else if (flag == "--seconds")
            o.seconds = std::atof(value);
        else if (flag == "--name")
            o.name = h.name = value;
        else if (flag == "--form")
            h.form = value;
        else if (flag == "--target")
            h.target = std::atoi(value);
        else if (flag == "--from" && parseAddress(value, h.from))
            continue;
        else if (flag == "--addresses")
            h.addresses = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        else
            return false;
    }
    if (o.mode == "hostile") {
        const size_t colon = o.address.rfind(':');
        const int port = colon == std::string::npos ? 0 : std::atoi(o.address.c_str() + colon + 1);
        if (!isHostileForm(h.form) || port <= 0 || port > 65535 || !parseAddress(o.address.substr(0, colon), h.address) ||
            h.target < 0 || h.target >= kPlayerSlotCount || h.addresses < 1 || o.rate <= 0)
            return false;
        h.port = static_cast<uint16_t>(port);
        if (rateGiven) h.rate = o.rate;
        h.seconds = o.seconds;
    }
    if (o.mode == "fakehost") h.rate = rateGiven ? o.rate : 0;  // 0: the form's own
    return i == argc && (o.kind == PROVIDER_TCPIP || o.kind == PROVIDER_IPX) && o.port >= 0 && o.port <= 65535 &&
           o.rate >= 0 && o.maxPlayers >= 1 && o.maxPlayers <= 16;
}

// The session port goes where the game reads it: this run's own settings store.
bool setSessionPort(int port) {
    if (!std::getenv("QORV_REGISTRY")) {
        std::fprintf(stderr, "qorvstation: --port needs QORV_REGISTRY (a settings store of this run's own)\n");
        return false;
    }
    platform::RegistryKey key;
    bool created = false;
    return platform::createRegistryKey(kSelectServerKey, key, &created) == platform::RegistryStatus::ok &&
           platform::setRegistryDword(key, "SessionPort", static_cast<uint32_t>(port)) == platform::RegistryStatus::ok;
}

struct Station {
    int received[kPlayerSlotCount] = {};
    PlayerSlot seen[kPlayerSlotCount] = {};
    long sent = 0;
    bool slotShown = false;
    bool closedShown = false;

    void report() {
        std::string from;
        for (int i = 0; i < kPlayerSlotCount; ++i)
            if (received[i]) from += (from.empty() ? "" : ",") + std::to_string(i) + ":" + std::to_string(received[i]);
        platform::SessionNetwork* network = sessionNetwork();
        unsigned long long dropped = network ? network->counters().messagesDropped : 0;
        std::printf("report slot=%d sent=%ld gaps=%d closed=%d dropped=%llu from=%s\n",
                    pnIsSendEnabled() ? pnGetMySlot() : -1, sent, pnGapCount(), pnIsSessionClosed(), dropped,
                    from.c_str());
    }

    void watchSlots() {
        if (!slotShown && pnIsSendEnabled()) {
            std::printf("slot %d\n", pnGetMySlot());
            slotShown = true;
        }
        for (int i = 0; i < kPlayerSlotCount; ++i) {
            const PlayerSlot& now = playerSlots[i];
            PlayerSlot& was = seen[i];
            if (now.active && (!was.active || was.dpid != now.dpid))
                std::printf("peer slot=%d id=%u\n", i, now.dpid);
            else if (!now.active && was.active)
                std::printf("peer slot=%d left\n", i);
            was.active = now.active;
            was.dpid = now.dpid;
        }
        if (!closedShown && pnIsSessionClosed()) {
            std::printf("session closed\n");
            closedShown = true;
        }
    }

    void take() {
        pnPump();
        int slot = 0, size = 0;
        uint8_t record[kPacketRecordSize];
        int r;
        while ((r = pnReceivePacketData(&slot, &size, record)) != 0) {
            if (r == 1 && slot >= 0 && slot < kPlayerSlotCount) ++received[slot];
            pnPump();
        }
    }

    void sendOne() {
        uint8_t record[kPacketRecordSize] = {};
        record[1] = 1;  // an actor-state record
        std::memcpy(record + 2, &sent, sizeof sent);
        if (pnSendPacketData(kPacketRecordSize, record)) ++sent;
    }
};

int runSession(const Options& o) {
    Station station;
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto nextReport = start + std::chrono::seconds(1);
    double due = 0;
    auto last = start;
    while (!stopRequested) {
        platform::advanceFrame();
        station.take();
        station.watchSlots();
        auto now = clock::now();
        if (o.rate > 0) {
            due += o.rate * std::chrono::duration<double>(now - last).count();
            while (due >= 1) {
                station.sendOne();
                due -= 1;
            }
        }
        last = now;
        if (now >= nextReport) {
            station.report();
            nextReport += std::chrono::seconds(1);
        }
        if (pnIsSessionClosed()) break;
        if (o.seconds > 0 && now - start >= std::chrono::duration<double>(o.seconds)) break;
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    station.take();
    station.watchSlots();
    station.report();
    closeProvider();
    std::printf("ended\n");
    return 0;
}

int enumerate(const Options& o) {
    if (!openProvider(o.kind, o.address.empty() ? nullptr : o.address.c_str())) {
        std::printf("open failed\n");
        return 3;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds > 0 ? o.seconds : 3);
    while (!stopRequested && std::chrono::steady_clock::now() < until) {
        enumSessions();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    enumSessions();
    for (int i = 0; EnumeratedSession* e = getSessionEntry(i); ++i)
        std::printf("session name=%s address=%s players=%d/%d\n", e->name, e->hostAddress, e->currentPlayers,
                    e->maxPlayers);
    std::printf("found %d\n", getSessionCount());
    closeProvider();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: qorvstation host [--kind 0|1] [--max N] [--port P] [--rate N] [--seconds S] [--name NAME]\n"
                     "       qorvstation join [ADDRESS[:PORT]] [--kind 0|1] [--port P] [--rate N] [--seconds S] [--name NAME]\n"
                     "       qorvstation enumerate [ADDRESS[:PORT]] [--kind 0|1] [--port P] [--seconds S]\n"
                     "       qorvstation hostile ADDRESS:PORT --form resend-all|resend-one|repeat-numbers|cycle|rejoin|BATTLE-FORM\n"
                     "                           [--rate N] [--seconds S] [--target SLOT] [--from A.B.C.D] [--addresses N] [--name NAME]\n"
                     "       qorvstation fakehost --port P --form chat-flood|fresh-players|jumping-records|long-losses|no-slot|close\n"
                     "                            [--rate N] [--seconds S]\n");
        return 2;
    }
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (o.mode == "fakehost") {
        if (!isFakeHostForm(o.hostile.form) || o.port <= 0) return 2;
        return runFakeHost({o.hostile.form, static_cast<uint16_t>(o.port), o.hostile.rate, o.seconds}, stopRequested);
    }
    if (o.port && !setSessionPort(o.port)) return 2;
    if (o.mode == "enumerate") return enumerate(o);
    if (o.mode == "hostile") return runHostile(o.hostile, stopRequested);

    if (o.mode == "host") {
        if (!openProvider(o.kind, nullptr) ||
            !hostSession("qorvstation", o.name.c_str(), 0, o.maxPlayers, 0, 10, 10, 0)) {
            std::printf("host failed\n");
            return 3;
        }
        pnInit(1);
        std::printf("hosting port=%u\n", sessionPort());
        return runSession(o);
    }

    if (!openProvider(o.kind, o.address.empty() ? nullptr : o.address.c_str())) {
        std::printf("open failed\n");
        return 3;
    }
    // As the lobby's join timer does: enumerate until the session is listed, then join it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stopRequested && getSessionCount() == 0 && std::chrono::steady_clock::now() < until) {
        enumSessions();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EnumeratedSession* first = getSessionEntry(0);
    int result = first ? joinSession(0, &first->sessionId, o.name.c_str(), 0) : NET_NO_ENTRY;
    if (result != NET_JOINED) {
        std::printf("join result=%d\n", result);
        closeProvider();
        return 0;
    }
    pnInit(0);
    std::printf("joined id=%u\n", localPlayerDpid);
    return runSession(o);
}
