// Resident memory of the game in a 16-actor battle: the game's own start-up and main loop on a
// copy of the demo folder (the harness of the tests, fixed frame time 1/50 s), a pilot made
// through the menus, the skirmish stage select's hand-over of Dunes, the pilot's mech placed
// and fifteen computer players of the stage's spawn record around it, then the battle played
// on for a number of seconds while they fight. VmRSS and VmHWM of the process are read from
// /proc, with the anonymous and the file-backed parts apart; the process holds nothing else of
// size (its figure before the game started is given).
//
//   bench_battlememory [SECONDS]   (20 unless told)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {

constexpr int kActors = 16;
constexpr double kFrameSeconds = 0.02;

// A field of /proc/self/status in megabytes (its value is in kB), -1 when missing.
double statusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return -1.0;
}

// The mappings holding most of the resident memory, largest first: anonymous ones by their
// address (the one holding the Console is named), files by their name, each with its Rss.
void printLargestMappings(const char* when) {
    struct Mapping {
        unsigned long long from = 0, to = 0;
        std::string name;
        double mb = 0;
    };
    std::vector<Mapping> anonymous, files;
    std::map<std::string, double> byFile;
    std::ifstream in("/proc/self/smaps");
    Mapping current;
    for (std::string line; std::getline(in, line);) {
        unsigned long long from = 0, to = 0;
        char name[512] = "";
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %511s", &from, &to, name) >= 2 &&
            line.find(':') > line.find(' ')) {
            current = {from, to, name, 0};
            continue;
        }
        if (line.rfind("Rss:", 0) != 0) continue;
        current.mb = std::atof(line.c_str() + 4) / 1024.0;
        if (current.name.empty() || current.name[0] == '[')
            anonymous.push_back(current);
        else
            byFile[current.name] += current.mb;
    }
    for (const auto& [name, mb] : byFile) files.push_back({0, 0, name, mb});
    auto larger = [](const Mapping& a, const Mapping& b) { return a.mb > b.mb; };
    std::sort(anonymous.begin(), anonymous.end(), larger);
    std::sort(files.begin(), files.end(), larger);
    const auto consoleAt = reinterpret_cast<unsigned long long>(console);
    std::printf("battlememory: %s, the largest anonymous mappings:", when);
    for (size_t i = 0; i < anonymous.size() && i < 8; ++i) {
        const Mapping& m = anonymous[i];
        const bool holdsConsole = consoleAt >= m.from && consoleAt < m.to;
        std::printf(" %.1f MB%s%s", m.mb, m.name.empty() ? "" : (" " + m.name).c_str(),
                    holdsConsole ? " (the Console)" : "");
    }
    std::printf("\nbattlememory: %s, the largest mapped files:", when);
    for (size_t i = 0; i < files.size() && i < 5; ++i) {
        const std::string& name = files[i].name;
        std::printf(" %.1f MB %s", files[i].mb, name.substr(name.rfind('/') + 1).c_str());
    }
    std::printf("\n");
}

int aliveActors(const Stage& s) {
    int n = 0;
    for (int i = 0; i < s.actorPool.count; ++i) n += s.isActorUsedBy(i) && s.actorPool[i].isAlive();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    const double before = statusMb("VmRSS");
    GameHarness game(kFrameSeconds);
    if (!game.setInputScript("50 key 28 down\n52 key 28 up\n"
                             "115 text Ace\n125 key 28 down\n127 key 28 up\n"
                             "195 key 24 down\n197 key 24 up\n"
                             "210 key 23 down\n212 key 23 up\n") ||
        !game.start() || !game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) {
        std::printf("battlememory: the game did not reach the main menu\n");
        return 1;
    }
    const double menu = statusMb("VmRSS");
    printLargestMappings("at the main menu");
    game.handOver(GameHarness::skirmishStage(0), 3);
    if (!game.runUntil([] { return console && console->mode == 2 && console->isStageLoaded == 1 &&
                                   console->modeFrameCount >= 3; },
                       400)) {
        std::printf("battlememory: the battle did not start\n");
        return 1;
    }
    Console& c = *console;
    Stage& s = c.stage;
    // The pilot's mech as START places it.
    c.spawnRequested = 1;
    if (!game.runUntil([&] { return c.isLocalActorPlaced == 1; }, 100) || s.numOfActorSpawnInfo < 2) {
        std::printf("battlememory: no mech placed or no spawn record on the stage\n");
        return 1;
    }
    // Fifteen computer players of the stage's raider record in a ring around it, within sight.
    const Vector3 centre = s.actorPool[c.localPlayerIndex].current.position;
    int spawned = 0;
    for (int slot = 1; slot < kActors; ++slot) {
        if (s.isActorUsedBy(slot)) continue;
        ActorSpawnInfo info = s.actorSpawnInfo[1];
        const float angle = static_cast<float>(slot) * 0.41887903f;
        info.position = centre + Vector3{3000.0f * std::cos(angle), 400.0f, 3000.0f * std::sin(angle)};
        info.range = 400.0f;
        if (s.spawnActorBy(slot, info) >= 0) ++spawned;
    }
    int most = aliveActors(s), least = most;
    double peakRss = 0.0;
    const int passes = static_cast<int>(seconds / kFrameSeconds);
    for (int i = 0; i < passes; ++i) {
        if (!game.pass()) break;
        const int alive = aliveActors(s);
        most = std::max(most, alive);
        least = std::min(least, alive);
        if (i % 50 == 0) peakRss = std::max(peakRss, statusMb("VmRSS"));
    }
    const double rss = statusMb("VmRSS"), hwm = statusMb("VmHWM");
    const double anonymous = statusMb("RssAnon"), mapped = statusMb("RssFile");
    peakRss = std::max(peakRss, rss);
    std::printf("battlememory: %d computer players spawned; %d to %d living mechs over %.0f s of battle on %s\n",
                spawned, least, most, seconds, c.stageName);
    std::printf("battlememory: VmRSS %.1f MB (highest seen in the battle %.1f MB), VmHWM %.1f MB; "
                "%.1f MB before the game started, %.1f MB at the main menu\n",
                rss, peakRss, hwm, before, menu);
    // Mapped files are mostly the libraries (the software renderer's among them), not the game's data.
    std::printf("battlememory: of VmRSS %.1f MB anonymous, %.1f MB mapped files\n", anonymous, mapped);
    printLargestMappings("in the battle");
    return 0;
}
