#pragma once
// Runs of the station program (tests/programs/qorvstation) and what their reports say.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/SessionLayer.h"
#include "platform/session/SessionNetwork.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SessionPorts.h"
#include "tests/support/TempDir.h"

// The passes a station may make while a test waits on it. A station paces itself by the wall
// clock, a pass every few milliseconds at the most, so this is a minute of a station that runs
// at full speed; a station that gets little of the processor makes fewer.
inline constexpr Passes kStationPasses{30000};

// The session a host runs on port of 127.0.0.1, as discovery finds it while the host advances.
inline bool findSession(ProgramRun& host, uint16_t port, platform::SessionId& instance, Passes bound) {
    platform::SessionNetwork seeker(platform::SessionProvider::internet);
    return waitUntil(
        host,
        [&] {
            seeker.enumerate(0x7F000001, port, kApplicationGuid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto found = seeker.heldSessions();
            if (found.empty()) return false;
            instance = found[0].info.instance;
            return true;
        },
        bound, std::chrono::milliseconds(0));
}

// The last "report" line of a station's output.
struct Report {
    int slot = -2;
    long sent = 0;
    int gaps = -1;
    int closed = -1;
    std::set<int> from;  // slots it took records from
};

inline Report lastReport(const std::string& out) {
    Report r;
    size_t at = out.rfind("report ");
    if (at == std::string::npos) return r;
    std::istringstream line(out.substr(at, out.find('\n', at) - at));
    std::string word;
    while (line >> word) {
        size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "slot") r.slot = std::stoi(value);
        if (key == "sent") r.sent = std::stol(value);
        if (key == "gaps") r.gaps = std::stoi(value);
        if (key == "closed") r.closed = std::stoi(value);
        if (key == "from") {
            std::istringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                if (!item.empty()) r.from.insert(std::stoi(item.substr(0, item.find(':'))));
        }
    }
    return r;
}

// The slot a station reported holding ("slot N"); -1 before it has one.
inline int slotOf(const std::string& out) {
    size_t at = out.compare(0, 5, "slot ") == 0 ? 0 : out.find("\nslot ");
    if (at == std::string::npos) return -1;
    return std::atoi(out.c_str() + at + (at == 0 ? 5 : 6));
}

// Polls a run's output until the condition holds; false when the run ended, stalled or went
// past the bound first.
inline bool waitForOutput(ProgramRun& run, const std::function<bool(const std::string&)>& condition,
                          Passes bound = kStationPasses) {
    return waitUntil(run, [&] { return condition(run.output()); }, bound);
}

// A session port for a host the test starts, kept for this test alone until it ends.
inline uint16_t freeStationPort() { return reserveSessionPort(); }

// Stations of one session, each with its own settings store; all are stopped with the group.
class StationGroup {
public:
    // prefix: a command that runs the station elsewhere (e.g. in a network namespace).
    explicit StationGroup(std::vector<std::string> prefix = {}) : prefix_(std::move(prefix)) {}

    uint16_t port() const { return port_; }
    const std::string& hostAddress() const { return hostAddress_; }

    // A host on the group's port; when another program took the port meanwhile, the group
    // moves to a free one (before any station joins).
    ProgramRun& host(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) {
        for (int attempt = 0;; ++attempt) {
            std::vector<std::string> all = {"host", "--port", std::to_string(port_)};
            all.insert(all.end(), args.begin(), args.end());
            runs_.push_back(start(all, prefix));
            ProgramRun& run = *runs_.back();
            bool hosting = waitForOutput(run, [](const std::string& out) {
                return out.find("hosting port=") != std::string::npos || out.find("host failed") != std::string::npos;
            }) && run.output().find("hosting port=") != std::string::npos;
            if (hosting || attempt == 9 || run.output().find("host failed") == std::string::npos) {
                EXPECT_TRUE(hosting) << run.output() << run.errors();
                return run;
            }
            port_ = freeStationPort();
        }
    }
    void setHostAddress(const std::string& address) { hostAddress_ = address; }

    std::unique_ptr<ProgramRun> startJoiner(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> all = {"join", hostAddress_ + ":" + std::to_string(port_)};
        all.insert(all.end(), args.begin(), args.end());
        return start(all, prefix);
    }
    ProgramRun& join(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) {
        runs_.push_back(startJoiner(args, prefix));
        return *runs_.back();
    }
    ProgramRun& run(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) {
        runs_.push_back(start(args, prefix));
        return *runs_.back();
    }

private:
    std::unique_ptr<ProgramRun> start(const std::vector<std::string>& args, const std::vector<std::string>& prefix) {
        const std::vector<std::string>& before = prefix.empty() ? prefix_ : prefix;
        std::string station = binDir() + "/qorvstation";
        std::string program = before.empty() ? station : before[0];
        std::vector<std::string> all(before.empty() ? before.begin() : before.begin() + 1, before.end());
        if (!before.empty()) all.push_back(station);
        all.insert(all.end(), args.begin(), args.end());
        std::string own = dir_.file("station-" + std::to_string(++count_));
        auto run = std::make_unique<ProgramRun>();
        EXPECT_TRUE(run->start(program, all, dir_.path(),
                               {{"QORV_REGISTRY", own + ".ini"}, {"XDG_RUNTIME_DIR", dir_.path()}}));
        return run;
    }

    TempDir dir_;
    std::vector<std::string> prefix_;
    uint16_t port_ = freeStationPort();
    std::string hostAddress_ = "127.0.0.1";
    int count_ = 0;
    std::vector<std::unique_ptr<ProgramRun>> runs_;
};
