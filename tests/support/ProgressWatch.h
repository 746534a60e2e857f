#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

// How long a program may go without any progress (no pass, no presented frame; for a program
// that publishes none, no processor time) before a wait on it calls it stalled. Generous: no
// step of a game takes this long even on a machine many times oversubscribed, and a program
// that advances, however slowly, is never given up on for its wall-clock time.
inline constexpr double kStallSeconds = 120.0;

// Watches programs while a test waits on them. Each look reads how far they have come: a
// program advances while its passes or presented frames change. The watch tells when one has
// ended, when one still running has not advanced for kStallSeconds, and when every one still
// running (of those that publish passes) has made the bound's passes since the watch began.
class ProgressWatch {
public:
    enum class State { advancing, stalled, pastBound };

    ProgressWatch(std::vector<ProgramRun*> runs, Passes bound, double stallSeconds = kStallSeconds);
    ProgressWatch(ProgramRun& run, Passes bound, double stallSeconds = kStallSeconds)
        : ProgressWatch(std::vector<ProgramRun*>{&run}, bound, stallSeconds) {}

    State look();
    bool anyEnded() const { return ended_ > 0; }
    bool allEnded() const { return ended_ == seen_.size(); }
    // The passes run k has made since the watch began.
    long long passesMade(size_t k) const { return seen_[k].made; }
    // What the last look found wrong ("" while all advance), with each program's progress.
    const std::string& report() const { return report_; }

private:
    struct Seen {
        ProgramRun::Progress last;
        uint64_t ticks = 0;
        long long made = 0;
        bool ended = false;
        std::chrono::steady_clock::time_point changed;
    };
    std::string describe(size_t k) const;

    std::vector<ProgramRun*> runs_;
    std::vector<Seen> seen_;
    Passes bound_;
    double stallSeconds_;
    size_t ended_ = 0;
    std::string report_;
};
