#pragma once
#include <cstdint>
#include <string>

// Seeded random input for long robustness runs, in the QORV_INPUT_SCRIPT format: key taps and
// holds (the menus' letters, arrows, Enter and Escape more often than the rest), relative mouse
// moves, clicks, wheel notches and typed text, printable and not. The same seed gives the same
// script. Every key and button pressed is released again before lastPass.
struct RandomInputOptions {
    uint32_t seed = 1;
    int firstPass = 1;  // the first pass that may carry an event
    int lastPass = 1000;
    int eventsPer100Passes = 30;
};

std::string randomInputScript(const RandomInputOptions& options);
