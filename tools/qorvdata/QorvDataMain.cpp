// qorvdata: writes every data format the game reads and assembles the demo game folder.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Registry.h"

namespace {

// Returns 2 for wrong arguments and 1 for a failed build, stopping at the first failing step.
// Files written by earlier steps stay in place.
int buildGame(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qorvdata build-game CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    qorvdata::GameContext context{args[0], args[1]};
    if (!qorvdata::makeDirs(context.outDir)) {
        std::fprintf(stderr, "qorvdata: cannot create %s\n", context.outDir.c_str());
        return 1;
    }
    auto steps = qorvdata::gameSteps();
    // Sorts a copy of the list. Stability keeps steps of equal order as they registered, but
    // registration order between source files is not fixed by the language, so steps that depend
    // on each other need different orders.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const qorvdata::GameStep& a, const qorvdata::GameStep& b) { return a.order < b.order; });
    for (const auto& step : steps) {
        if (!step.run(context)) {
            std::fprintf(stderr, "qorvdata: step '%s' failed\n", step.name);
            return 1;
        }
    }
    return 0;
}

int fuzzSeeds(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qorvdata fuzz-seeds TARGET DIR\n");
        return 2;
    }
    for (const auto& maker : qorvdata::seedMakers()) {
        // target is a C string, but comparing it with a std::string compares the text. The first
        // maker that matches decides the result.
        if (args[0] == maker.target) {
            if (!qorvdata::makeDirs(args[1])) return 1;
            return maker.run(args[1]) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "qorvdata: no seeds for fuzz target '%s'\n", args[0].c_str());
    return 1;
}

QORVDATA_REGISTER(qorvdata::Command{"build-game", "CONTENT_DIR OUT_DIR   assemble the demo game folder", buildGame});
QORVDATA_REGISTER(qorvdata::Command{"fuzz-seeds", "TARGET DIR            write a fuzz target's seed corpus", fuzzSeeds});

void usage() {
    std::fprintf(stderr, "usage: qorvdata COMMAND ARGS...\n");
    auto list = qorvdata::commands();
    // The names are plain pointers, so strcmp is needed to sort by text instead of by address.
    std::sort(list.begin(), list.end(),
              [](const qorvdata::Command& a, const qorvdata::Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : list) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    // The command's own arguments start after its name, so args[0] is its first operand. The argc
    // check above keeps this range valid.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : qorvdata::commands())
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(args);
    usage();
    return 2;
}
