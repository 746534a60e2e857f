// Skirmish plays of the world runner over many stages at once, for the stage-difficulty test and
// the ladder measurement (ladderrun): one worldrun process a stage and pilot model, a few side by
// side, each play's "play ..." line tallied. Header only, so that the test program and the
// measurement share it without a library of their own.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/ProgressWatch.h"

struct PlayTally {
    int plays = 0, wins = 0, frags = 0, deaths = 0, timeUps = 0;
    float share() const { return plays > 0 ? float(wins) / float(plays) : 0.0f; }
    float deathsPerFrag() const { return float(deaths) / float(frags > 0 ? frags : 1); }
};

// The runner's "play SEED character C: won|lost by the ... after S s: frags F deaths D ..." lines.
inline PlayTally tallyOf(const std::string& output) {
    PlayTally t;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("play ", 0) != 0) continue;
        const size_t at = line.find(" frags ");
        int frags = 0, deaths = 0;
        if (at == std::string::npos || std::sscanf(line.c_str() + at, " frags %d deaths %d", &frags, &deaths) != 2)
            continue;
        ++t.plays;
        t.wins += line.find(": won by ") != std::string::npos ? 1 : 0;
        t.timeUps += line.find(" by the time limit ") != std::string::npos ? 1 : 0;
        t.frags += frags;
        t.deaths += deaths;
    }
    return t;
}

// One runner process: the map's skirmish stage played `tries` times from seed `first` by the
// model ("new", "weak" or "good").
struct LadderJob {
    std::string map, model;
    int tries = 0, first = 0;
    PlayTally tally;
};

// A play ends at its stage's limits; the longest time limit is 12 minutes of 0.05-s frames.
inline constexpr int kLadderFrameCap = 15000;

// Runs the jobs in the game folder, `atOnce` side by side, each next one started as soon as one
// ends, in the order given (put the longest first). Each run's control file and settings store
// go to workDir. False, with why, when a run cannot start, fails or stops advancing.
inline bool runLadder(const std::string& folder, const std::string& workDir, std::vector<LadderJob>& jobs, int atOnce,
                      std::string& why) {
    const std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "offscreen"},
                                                                  {"SDL_AUDIODRIVER", "dummy"},
                                                                  {"QORV_FRAME_TIME", "0.05"},
                                                                  {"QORV_REGISTRY", workDir + "/registry.ini"}};
    const size_t count = jobs.size();
    std::vector<std::unique_ptr<ProgramRun>> runs(count);
    std::vector<std::unique_ptr<ProgressWatch>> watches(count);
    size_t next = 0;
    int active = 0;
    while (next < count || active > 0) {
        for (; active < atOnce && next < count; ++next, ++active) {
            LadderJob& job = jobs[next];
            const std::string controls = workDir + "/controls-" + std::to_string(next) + ".txt";
            std::ofstream(controls) << "skirmish " << job.tries << " " << job.first << " " << job.model << "\n";
            runs[next] = std::make_unique<ProgramRun>();
            if (!runs[next]->start(binDir() + "/worldrun", {folder, job.map, std::to_string(kLadderFrameCap), controls},
                                   workDir, env)) {
                why = "worldrun did not start for " + job.map;
                return false;
            }
            watches[next] =
                std::make_unique<ProgressWatch>(*runs[next], passesAfter(job.tries * (kLadderFrameCap + 20LL)));
        }
        bool ended = false;
        for (size_t i = 0; i < count; ++i) {
            ProgramRun* run = runs[i].get();
            if (!run || run->pid() < 0) continue;
            if (run->running()) {
                if (watches[i]->look() != ProgressWatch::State::advancing) {
                    why = jobs[i].map + " (" + jobs[i].model + ") did not end\n" + watches[i]->report();
                    return false;
                }
                continue;
            }
            if (run->wait(Passes{0}) != 0) {
                why = jobs[i].map + " (" + jobs[i].model + ") failed\n" + run->errors();
                return false;
            }
            jobs[i].tally = tallyOf(run->output());
            runs[i].reset();
            --active;
            ended = true;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
