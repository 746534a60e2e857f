#pragma once
// Networked battles of real game processes, started as the outside launcher starts them: the
// host with "-net" and its game-connect file, each joiner with "X -ip ADDRESS". Every station
// plays in a game folder of its own (its qorvwl.dat and qorvwl.log, its pilot, its settings
// store with the session port, its instance lock), makes a new pilot on the pilot screen, takes
// the hangar's set-up, joins the fight through the menu and plays no input after it. The
// menus up to the hangar are each station's own and go by pass. A joiner looks for the host's
// session for a minute of its own clock, which a fast station spends before a slow host is
// there, so a joiner takes the hangar's set-up only once the host holds its session socket.
// The join goes over the network, so a station not yet seen in the fight is led into it by what
// its frames show, as a player would be: fire or the menu key opens the in-game menu, and its
// JOIN is chosen. A joiner may be in the battle before its host has given it a slot, and then
// the menu offers only to quit, YES chosen: that page is answered NO.
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

struct BattleStation {
    std::string name;  // its pilot
    std::string dir;   // settings store, instance lock, input script, frames
    std::string game;  // its game folder
    ProgramRun run;

    std::atomic<bool> inTheFight{false};  // a frame of it has shown the fight's gauges
    bool hosts = false;

    std::string script() const { return dir + "/script.txt"; }
    // Its name, the number of its last captured frame and its passes, its result log once it
    // wrote one (a station that left early says how), and its standard error, for a report.
    std::string described() const {
        const int frame = frameNumberOf(newestFrame(dir + "/frames"));
        const std::string log = resultLog();
        return name + " (last frame " + (frame < 0 ? std::string("none") : std::to_string(frame)) + ", pass " +
               std::to_string(run.progress().passes) + ")" + (log.empty() ? "" : ", its result log:\n" + log) +
               ", its errors:\n" + run.errors();
    }
    std::string resultLog() const {
        std::ifstream in(game + "/qorvwl.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The fight's gauges along the bottom: the green one on the left and the blue one on the right
// (a station watching before its join shows neither; the loading stage's blue fills the place
// of the blue one).
inline bool showsTheFight(const Frame& f) {
    if (f.width != 640 || f.height != 480) return false;
    const int green = f.count(30, 430, 170, 470, [](const unsigned char* p) { return p[1] > p[0] + 25 && p[1] > p[2] + 40; });
    const int blue = f.count(470, 430, 610, 470, [](const unsigned char* p) { return p[2] > p[0] + 30 && p[2] > p[1] + 20; });
    return green > 2000 && blue > 2000;
}

// The in-game menu a frame shows: its first page with JOIN chosen or with another item, or the
// page that asks whether to quit.
enum class MenuShown { none, join, otherItem, quit };

inline MenuShown menuShownIn(const Frame& f) {
    if (f.width != 640 || f.height != 480) return MenuShown::none;
    // An item of a page is a dark panel 25 rows high from x 224 to 416 between two light lines;
    // the first page's four items stand 40 apart from y 195, the quit page's one (YES beside NO)
    // at y 235.
    auto share = [&](int y, auto test) {
        int hits = 0, all = 0;
        for (int x = 228; x <= 412; x += 2) {
            if (x > 280 && x < 360) continue;  // the text
            const unsigned char* p = f.at(x, y);
            hits += test(std::max({p[0], p[1], p[2]}), std::min({p[0], p[1], p[2]})) ? 1 : 0;
            ++all;
        }
        return hits * 10 >= all * 8;
    };
    auto light = [](int high, int low) { return low > 0xa0 && high - low < 0x28; };
    auto dark = [](int high, int low) { return high < 0x80 && high - low < 0x40; };
    auto itemAt = [&](int top) {
        return share(top, light) && share(top + 26, light) && share(top + 6, dark) && share(top + 13, dark) &&
               share(top + 20, dark);
    };
    if (!itemAt(235)) return MenuShown::none;
    if (itemAt(195) && itemAt(275) && itemAt(315)) {
        // The chosen item's text is yellow.
        const int joinChosen =
            f.count(290, 200, 350, 216, [](const unsigned char* p) { return p[0] > 0xd0 && p[1] > 0xd0 && p[2] < 0x90; });
        return joinChosen > 30 ? MenuShown::join : MenuShown::otherItem;
    }
    return itemAt(195) || itemAt(275) ? MenuShown::none : MenuShown::quit;
}

// The result log's lines by what they start with, a player's line without its play time, and
// the play times apart.
struct ResultLogLines {
    std::vector<std::string> lines;  // without MyID, and with each player's PlayTime cut out
    std::map<std::string, int> playTime;  // by player
    int gameEnd = -1;
};

inline ResultLogLines resultLogLinesOf(const std::string& text) {
    ResultLogLines out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MyID ", 0) == 0) continue;
        if (line.rfind("GameEnd ", 0) == 0) out.gameEnd = std::atoi(line.c_str() + 8);
        const size_t at = line.find(" PlayTime:");
        if (line.rfind("ID:", 0) == 0 && at != std::string::npos) {
            const size_t end = line.find(' ', at + 1);
            out.playTime[line.substr(3, line.find(' ') - 3)] = std::atoi(line.c_str() + at + 10);
            line = line.substr(0, at) + (end == std::string::npos ? "" : line.substr(end));
        }
        out.lines.push_back(line);
    }
    return out;
}

// The local ports of the UDP sockets process pid itself holds. The socket table of its network
// namespace lists the sockets of every process in it, so only those that are open files of pid
// count.
inline std::vector<uint16_t> udpPortsOf(pid_t pid) {
    std::vector<uint16_t> ports;
    if (pid <= 0) return ports;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::set<std::string> own;  // the inodes of its sockets
    std::error_code ec;
    for (auto fd = std::filesystem::directory_iterator(proc + "/fd", ec); !ec && fd != std::filesystem::directory_iterator();
         fd.increment(ec)) {
        std::error_code unread;
        const std::string target = std::filesystem::read_symlink(fd->path(), unread).string();
        if (target.rfind("socket:[", 0) == 0 && target.back() == ']') own.insert(target.substr(8, target.size() - 9));
    }
    std::ifstream in(proc + "/net/udp");
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode"
        std::istringstream columns(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        columns >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (own.count(inode) && local.size() > 5)
            ports.push_back(static_cast<uint16_t>(std::stoul(local.substr(local.size() - 4), nullptr, 16)));
    }
    return ports;
}

// Whether process pid itself holds a UDP socket bound on port (on any port when it is 0).
inline bool holdsUdpSocket(pid_t pid, uint16_t port) {
    const std::vector<uint16_t> ports = udpPortsOf(pid);
    return port == 0 ? !ports.empty() : std::find(ports.begin(), ports.end(), port) != ports.end();
}

class NetworkBattle {
public:
    static constexpr int kCaptureEvery = 100;

    // The coarsest step the battle clock takes whole (a frame is at most 1/15 s): the minute
    // and its result in about a third of the passes. Screens that count passes rather than
    // seconds are quicker by the clock, so its script presses sooner.
    static constexpr const char* kCoarseFrameTime = "0.0625";

    // A deathmatch on the Dunes whose frag limit no station without input reaches.
    explicit NetworkBattle(uint16_t port, const std::string& frameTime = "0.02")
        : port_(port), frameTime_(frameTime), coarse_(frameTime == kCoarseFrameTime) {}
    ~NetworkBattle() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    NetworkBattle(const NetworkBattle&) = delete;
    NetworkBattle& operator=(const NetworkBattle&) = delete;

    // prefix: a command that runs the station elsewhere (e.g. in a network namespace);
    // moreInput: script lines the host plays besides the others' (e.g. its in-game menu).
    BattleStation& host(const std::vector<std::string>& prefix = {}, const std::string& moreInput = "") {
        BattleStation& s = make();
        std::ofstream(s.game + "/qorvwl.dat", std::ios::binary)
            << "// game settings of the launcher\ngamename NetBattle\ngametype 0\nmaxplayer 16\nmap 0\n"
               "fraglimit 99\ntimelimit " << timeLimit_ << "\n";
        s.hosts = true;
        start(s, {"-net"}, prefix, moreInput);
        hostPid_ = s.run.pid();
        return s;
    }
    BattleStation& join(const std::string& address, const std::vector<std::string>& prefix = {}) {
        BattleStation& s = make();
        start(s, {"X", "-ip", address}, prefix);
        return s;
    }
    std::vector<std::unique_ptr<BattleStation>>& stations() { return stations_; }

    // The pass of the hangar's set-up, by which every station shows the hangar, and the
    // passes from it to the first fire pair.
    int hangarPass() const { return coarse_ ? 400 : 850; }
    int hangarToFire() const { return coarse_ ? 300 : 450; }
    // The battle's time limit in minutes (one unless told), for a host started after.
    void setTimeLimit(int minutes) { timeLimit_ = minutes; }
    // An environment setting for every station started after.
    void setEnv(const std::string& key, const std::string& value) { extraEnv_.push_back({key, value}); }

    // Every station whose frames have not shown the fight, described.
    std::string notInTheFight() const {
        std::string out;
        for (const auto& s : stations_)
            if (!s->inTheFight) out += "not in the fight: " + s->described() + "\n";
        // A station that ended first ends the wait, in the fight or not.
        for (const auto& s : stations_)
            if (s->inTheFight && !s->resultLog().empty()) out += "ended: " + s->described() + "\n";
        return out;
    }

    // The stations' runs, for waits on all of them.
    std::vector<ProgramRun*> runs() const {
        std::vector<ProgramRun*> all;
        for (const auto& s : stations_) all.push_back(&s->run);
        return all;
    }
    // Passes by which the slowest station must show the fight: the menus, the hangar and the
    // pairs of fire given again, three times over.
    Passes intoTheFight() const { return Passes{3 * (hangarPass() + hangarToFire()) + kRunEndSlack}; }
    // Passes by which the slowest station must have ended: the fight joined, the time limit
    // at the battle's step and the result, twice over.
    Passes toTheEnd() const {
        const double step = frameTime_.empty() ? 0.01 : std::atof(frameTime_.c_str());
        return Passes{intoTheFight().count + 2 * static_cast<long long>((timeLimit_ * 60.0 + 30.0) / step)};
    }

    // True once every station's frames have shown the fight; false when a station ended or
    // stalled first, or every station went past the bound.
    bool waitForTheFight(Passes bound) {
        return waitUntil(
            runs(),
            [&] {
                bool all = true;
                for (auto& s : stations_) all = all && s->inTheFight;
                return all;
            },
            bound, std::chrono::milliseconds(50));
    }
    bool waitForTheFight() { return waitForTheFight(intoTheFight()); }
    // True once every station has ended (each run's wait(Passes{0}) then gives its code).
    bool waitForTheEnd() { return waitForEnds(runs(), toTheEnd()); }

    // How many seconds of the battle's clock the station that played the fewest passes fell
    // behind the one that played the most, from the first station seen in the fight until now
    // (or their ends), among the stations that ran then. A station's clock takes a step a pass,
    // so a station the machine starved plays fewer of the battle's seconds than its host
    // meanwhile, and what it counts of anyone's play time differs by as much. 0 on the real
    // clock, whose steps follow the time a pass took.
    double fallBehindSeconds() const {
        const double step = std::atof(frameTime_.c_str());
        std::lock_guard<std::mutex> hold(fightLock_);
        long long most = 0, fewest = -1;
        for (size_t i = 0; i < passesAtFirstFight_.size(); ++i) {
            const long long played = static_cast<long long>(stations_[i]->run.progress().passes) - passesAtFirstFight_[i];
            most = std::max(most, played);
            fewest = fewest < 0 ? played : std::min(fewest, played);
        }
        return fewest < 0 ? 0.0 : step * static_cast<double>(most - fewest);
    }

private:
    BattleStation& make() {
        auto s = std::make_unique<BattleStation>();
        s->name = "Pilot" + std::to_string(stations_.size() + 1);
        s->dir = dir_.file("station-" + std::to_string(stations_.size() + 1));
        s->game = s->dir + "/game";
        std::filesystem::create_directories(s->dir + "/frames");
        // A recording goes into the station's own AutoPlay folder, never the demo folder's.
        makeGameFolderCopy(s->game, {"initdata"}, {"save", "AutoPlay"});
        std::filesystem::remove(s->game + "/initdata/qorvuser.dat");
        stations_.reserve(64);  // the watcher reads the list while stations are added
        stations_.push_back(std::move(s));
        ++stationCount_;
        return *stations_.back();
    }
    void start(BattleStation& s, const std::vector<std::string>& args, const std::vector<std::string>& prefix,
               const std::string& moreInput = "") {
        std::ofstream script(s.dir + "/script.txt");
        script << "50 key 28 down\n52 key 28 up\n"  // the title
               << "115 text " << s.name << "\n125 key 28 down\n127 key 28 up\n"
               << "195 key 24 down\n197 key 24 up\n"  // O: accept
               << "210 key 23 down\n212 key 23 up\n";  // I: start
        // O: the hangar's set-up, and in the battle fire opens the menu on its join and fire
        // again joins (the host holds its slot from the start); the watcher gives a joiner its
        // set-up and the first fire, and leads a station whose frames do not show the fight yet
        // into it.
        if (s.hosts) script << hangarSetUp(hangarPass()) << fireToJoin(hangarPass() + hangarToFire());
        script << moreInput;
        script.close();
        auto env = headlessGameEnv(s.dir);
        for (auto& [key, value] : env)
            if (key == "QORV_FRAME_TIME") value = frameTime_;
        if (frameTime_.empty()) std::erase_if(env, [](const auto& e) { return e.first == "QORV_FRAME_TIME"; });
        char port[16];
        std::snprintf(port, sizeof port, "%08x", port_);
        std::ofstream(s.dir + "/registry.ini", std::ios::binary | std::ios::app) << "\"SessionPort\"=dword:" << port << "\n";
        env.push_back({"QORV_INPUT_SCRIPT", s.dir + "/script.txt"});
        env.push_back({"QORV_CAPTURE", s.dir + "/frames"});
        env.push_back({"QORV_CAPTURE_EVERY", std::to_string(kCaptureEvery)});
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        const std::string game = binDir() + "/qorvgame";
        std::string program = prefix.empty() ? game : prefix[0];
        std::vector<std::string> all(prefix.empty() ? prefix.begin() : prefix.begin() + 1, prefix.end());
        if (!prefix.empty()) all.push_back(game);
        all.insert(all.end(), args.begin(), args.end());
        s.run.start(program, all, s.game, env);
        if (!watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
    }

    static std::string hangarSetUp(int pass) {
        return std::to_string(pass) + " key 24 down\n" + std::to_string(pass + 2) + " key 24 up\n";
    }
    // Fire opens the menu before the player has joined the fight; fire again chooses JOIN,
    // which a station that holds its slot has chosen.
    static std::string openTheMenu(int pass) {
        return std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n";
    }
    static std::string fireToJoin(int pass) { return openTheMenu(pass) + openTheMenu(pass + 30); }
    // What a player does next to join the fight, by the menu the station shows: the quit page
    // (which a station without its slot yet opens, YES chosen) is answered NO; on the first page
    // JOIN is chosen, and another item closes it; without a menu, the menu key opens it once the
    // station is known to be in the battle (the key leaves a loading stage), fire before.
    static std::string nextStepToJoin(MenuShown shown, bool inTheBattle) {
        const std::string fire = "1 button 1 down\n3 button 1 up\n";
        const std::string menuKey = "1 key 1 down\n3 key 1 up\n";
        switch (shown) {
        case MenuShown::quit: return "1 key 208 down\n3 key 208 up\n12 button 1 down\n14 button 1 up\n";
        case MenuShown::join: return fire;
        case MenuShown::otherItem: return menuKey;
        case MenuShown::none: break;
        }
        return inTheBattle ? menuKey : fire;
    }

    bool hostHoldsTheSession() const { return holdsUdpSocket(hostPid_, port_); }
    // Whether the host's process has ended (and may not be waited for yet).
    bool hostEnded() const {
        const pid_t pid = hostPid_;
        if (pid <= 0) return false;
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const size_t name = stat.rfind(')');
        return name == std::string::npos || stat.compare(name, 3, ") Z") == 0;
    }

    // A joiner that shows the hangar takes its set-up once the host holds its session, or
    // quits should the host end first. Each new frame of a station not yet in the fight, once
    // its way into the battle has gone by, is looked at for the fight, and gives it its next
    // step into the fight when the frame was captured after the station took the step before.
    // Only files are touched here; the runs stay the test's.
    void watch() {
        std::map<const BattleStation*, std::string> lastSeen;
        std::map<const BattleStation*, int> firstLook;  // the frame after which its frames count
        std::map<const BattleStation*, int> nextStep;   // the frame after which its next step is due
        std::set<const BattleStation*> inTheBattle;     // it has shown the battle's menu
        // It looks until the battle is done with: the test's waits are what bound the runs.
        bool hostReady = false;
        while (!stop_) {
            const size_t count = stationCount_;
            if (!hostReady) hostReady = hostHoldsTheSession();
            const bool hostGone = !hostReady && hostEnded();
            for (size_t i = 0; i < count; ++i) {
                BattleStation& s = *stations_[i];
                if (s.inTheFight) continue;
                const std::string newest = newestFrame(s.dir + "/frames");
                if (newest.empty() || newest == lastSeen[&s]) continue;
                const int number = frameNumberOf(newest);
                if (s.hosts && !firstLook.count(&s)) firstLook[&s] = hangarPass() + hangarToFire() + 100;
                if (!firstLook.count(&s)) {
                    if (hostGone) {
                        giveInput(s.script(), "1 quit\n");
                        firstLook[&s] = 1 << 30;
                    }
                    if (!hostReady || number < hangarPass()) continue;
                    // The station reads the lines after the newest frame's pass and, but for the
                    // passes of a moment, before its next frame's.
                    giveInput(s.script(), hangarSetUp(1) + openTheMenu(1 + hangarToFire()));
                    firstLook[&s] = number + kCaptureEvery + hangarToFire() + 100;
                }
                lastSeen[&s] = newest;
                // The hangar before the battle is no fight, whatever it shows.
                if (number <= firstLook[&s]) continue;
                Frame f;
                if (!readPng(newest, f)) continue;
                if (showsTheFight(f)) {
                    markInTheFight(s);
                    continue;
                }
                if (number <= nextStep[&s]) continue;
                const MenuShown shown = menuShownIn(f);
                if (shown != MenuShown::none) inTheBattle.insert(&s);
                giveInput(s.script(), nextStepToJoin(shown, inTheBattle.count(&s) > 0));
                // A chosen JOIN places the mech once its emblem has gone out: a while.
                nextStep[&s] = number + (shown == MenuShown::join ? 5 : 2) * kCaptureEvery;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The first station in the fight starts the count of the passes each plays after.
    void markInTheFight(BattleStation& s) {
        std::lock_guard<std::mutex> hold(fightLock_);
        if (passesAtFirstFight_.empty())
            for (size_t i = 0; i < stationCount_; ++i)
                passesAtFirstFight_.push_back(static_cast<long long>(stations_[i]->run.progress().passes));
        s.inTheFight = true;
    }

    TempDir dir_;
    uint16_t port_;
    std::string frameTime_;
    bool coarse_;
    int timeLimit_ = 1;
    std::vector<std::pair<std::string, std::string>> extraEnv_;
    std::vector<std::unique_ptr<BattleStation>> stations_;
    std::atomic<size_t> stationCount_{0};
    std::atomic<bool> stop_{false};
    std::atomic<pid_t> hostPid_{-1};
    mutable std::mutex fightLock_;
    std::vector<long long> passesAtFirstFight_;  // by station, of those started by then
    std::thread watcher_;
};
