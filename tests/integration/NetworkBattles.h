#pragma once
// Networked battles of real game processes, started as the outside launcher starts them: the
// host with "-net" and its game-connect file, each joiner with "X -ip ADDRESS". Every station
// plays in a game folder of its own (its qorvwl.dat and qorvwl.log, its pilot, its settings
// store with the session port, its instance lock), makes a new pilot on the pilot screen, takes
// the hangar's set-up, joins the fight through the menu and plays no input after it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

struct BattleStation {
    std::string name;  // its pilot
    std::string dir;   // settings store, instance lock, input script, frames
    std::string game;  // its game folder
    ProgramRun run;

    std::string resultLog() const {
        std::ifstream in(game + "/qorvwl.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The frame the run captured at that pass, made once the station has played so far.
    std::string frameAt(int pass) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", pass);
        return dir + "/frames" + name;
    }
};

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

class NetworkBattle {
public:
    static constexpr int kCaptureEvery = 250;

    // The coarsest step the battle clock takes whole (a frame is at most 1/15 s): the minute
    // and its result in about a third of the passes. Screens that count passes rather than
    // seconds are quicker by the clock, so its script presses sooner.
    static constexpr const char* kCoarseFrameTime = "0.0625";

    // A deathmatch on the Dunes whose frag limit no station without input reaches.
    explicit NetworkBattle(uint16_t port, const std::string& frameTime = "0.02")
        : port_(port), frameTime_(frameTime), coarse_(frameTime == kCoarseFrameTime) {
        if (coarse_) lastJoinPass_ = firstJoinPass() + 4 * joinStep();
    }

    // prefix: a command that runs the station elsewhere (e.g. in a network namespace);
    // moreInput: script lines the host plays besides the others' (e.g. its in-game menu).
    BattleStation& host(const std::vector<std::string>& prefix = {}, const std::string& moreInput = "") {
        BattleStation& s = make();
        std::ofstream(s.game + "/qorvwl.dat", std::ios::binary)
            << "// game settings of the launcher\ngamename NetBattle\ngametype 0\nmaxplayer 16\nmap 0\n"
               "fraglimit 99\ntimelimit " << timeLimit_ << "\n";
        start(s, {"-net"}, prefix, moreInput);
        return s;
    }
    BattleStation& join(const std::string& address, const std::vector<std::string>& prefix = {}) {
        BattleStation& s = make();
        start(s, {"X", "-ip", address}, prefix);
        return s;
    }
    std::vector<std::unique_ptr<BattleStation>>& stations() { return stations_; }

    // A station reaches the battle when its join has gone through, which takes longer on a
    // lossy link or a crowded machine: the fire pairs that join the fight go on to this pass.
    void joinUntil(int pass) { lastJoinPass_ = pass; }
    // The pass of a station's first fire pair, and the passes between two pairs.
    int firstJoinPass() const { return coarse_ ? 700 : 1300; }
    int joinStep() const { return coarse_ ? 100 : 300; }
    // The battle's time limit in minutes (one unless told), for a host started after.
    void setTimeLimit(int minutes) { timeLimit_ = minutes; }
    // An environment setting for every station started after.
    void setEnv(const std::string& key, const std::string& value) { extraEnv_.push_back({key, value}); }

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
        stations_.push_back(std::move(s));
        return *stations_.back();
    }
    void start(BattleStation& s, const std::vector<std::string>& args, const std::vector<std::string>& prefix,
               const std::string& moreInput = "") {
        std::ofstream script(s.dir + "/script.txt");
        script << "50 key 28 down\n52 key 28 up\n"  // the title
               << "115 text " << s.name << "\n125 key 28 down\n127 key 28 up\n"
               << "195 key 24 down\n197 key 24 up\n"  // O: accept
               << "210 key 23 down\n212 key 23 up\n";  // I: start
        const int hangar = coarse_ ? 400 : 850;
        script << hangar << " key 24 down\n" << hangar + 2 << " key 24 up\n";  // O: the hangar's set-up
        // In the battle fire opens the menu on its join and fire again joins; the pairs repeat
        // for a station still loading at the first.
        for (int pass = firstJoinPass(); pass <= lastJoinPass_; pass += joinStep())
            script << pass << " button 1 down\n" << pass + 2 << " button 1 up\n"
                   << pass + 30 << " button 1 down\n" << pass + 32 << " button 1 up\n";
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
    }

    TempDir dir_;
    uint16_t port_;
    std::string frameTime_;
    bool coarse_;
    int lastJoinPass_ = 2500;
    int timeLimit_ = 1;
    std::vector<std::pair<std::string, std::string>> extraEnv_;
    std::vector<std::unique_ptr<BattleStation>> stations_;
};
