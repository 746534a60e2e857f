/*
 * Judges a wait on several programs by how far each has come rather than by clock time. The
 * constructor records a starting point for every run, and each look compares the current counts
 * with the stored ones, adds the difference to the passes made and restarts the stall clock on a
 * change. An ended run is marked once and left out of later looks. A caller has to ask for ends
 * separately, because look still answers advancing when every run has ended.
 */
#include "tests/support/ProgressWatch.h"

#include <cstdio>

ProgressWatch::ProgressWatch(std::vector<ProgramRun*> runs, Passes bound, double stallSeconds)
    : runs_(std::move(runs)), seen_(runs_.size()), bound_(bound), stallSeconds_(stallSeconds) {
    const auto now = std::chrono::steady_clock::now();
    for (size_t k = 0; k < runs_.size(); ++k) {
        seen_[k].last = runs_[k]->progress();
        seen_[k].ticks = runs_[k]->processorTicks();
        seen_[k].changed = now;
    }
}

ProgressWatch::State ProgressWatch::look() {
    const auto now = std::chrono::steady_clock::now();
    report_.clear();
    bool stalled = false;
    bool anyBounded = false;  // a running program that publishes passes
    // Starts true and is cleared by one publishing run short of the bound, so the slowest decides;
    // anyBounded keeps it from counting when no run publishes.
    bool allPast = true;
    for (size_t k = 0; k < runs_.size(); ++k) {
        Seen& s = seen_[k];
        if (s.ended) continue;
        if (!runs_[k]->running()) {
            s.ended = true;
            ++ended_;
            continue;
        }
        const ProgramRun::Progress p = runs_[k]->progress();
        // Without a progress file of its own, a program's processor time is all it shows.
        const uint64_t ticks = p.published ? 0 : runs_[k]->processorTicks();
        // With 500 passes last seen, 520 now adds 20, while 30 now adds 30.
        if (p.passes != s.last.passes || p.frames != s.last.frames || p.published != s.last.published ||
            ticks != s.ticks) {
            // A count that fell belongs to a program started again from nothing.
            s.made += static_cast<long long>(p.passes >= s.last.passes ? p.passes - s.last.passes : p.passes);
            s.last = p;
            s.ticks = ticks;
            s.changed = now;
        }
        if (now - s.changed > std::chrono::duration<double>(stallSeconds_)) {
            stalled = true;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", stallSeconds_);
            report_ += describe(k) + " made no progress for " + seconds + " s\n";
        }
        if (p.published) {
            anyBounded = true;
            allPast = allPast && s.made >= bound_.count;
        }
    }
    // A stall outranks the bound, so one stuck run ends the wait even when the others are past it.
    if (stalled) return State::stalled;
    if (anyBounded && allPast) {
        for (size_t k = 0; k < runs_.size(); ++k)
            if (!seen_[k].ended)
                report_ += describe(k) + " went past the wait's " + std::to_string(bound_.count) + " passes\n";
        return State::pastBound;
    }
    return State::advancing;
}

std::string ProgressWatch::describe(size_t k) const {
    const Seen& s = seen_[k];
    char counts[96];
    std::snprintf(counts, sizeof counts, " at pass %llu, frame %llu (%lld passes into the wait)",
                  static_cast<unsigned long long>(s.last.passes), static_cast<unsigned long long>(s.last.frames), s.made);
    return runs_[k]->described() + (s.last.published ? counts : " (publishes no progress)");
}
