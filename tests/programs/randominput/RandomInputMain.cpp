// Prints a seeded random input script for QORV_INPUT_SCRIPT, to replay a robustness run by
// hand: randominput SEED FIRST-PASS LAST-PASS [EVENTS-PER-100-PASSES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/RandomInputScript.h"

namespace {
bool number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text && !*end && out >= low && out <= high;
}
}  // namespace

int main(int argc, char** argv) {
    long seed = 0, first = 0, last = 0, rate = 30;
    if ((argc != 4 && argc != 5) || !number(argv[1], 0, 0xFFFFFFFFL, seed) || !number(argv[2], 1, 100000000, first) ||
        !number(argv[3], first, 100000000, last) || (argc == 5 && !number(argv[4], 1, 1000, rate))) {
        std::fprintf(stderr, "usage: randominput SEED FIRST-PASS LAST-PASS [EVENTS-PER-100-PASSES]\n");
        return 2;
    }
    RandomInputOptions options;
    options.seed = static_cast<uint32_t>(seed);
    options.firstPass = static_cast<int>(first);
    options.lastPass = static_cast<int>(last);
    options.eventsPer100Passes = static_cast<int>(rate);
    const std::string script = randomInputScript(options);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}
