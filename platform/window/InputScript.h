#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Scripted input for repeatable runs (QORV_INPUT_SCRIPT=FILE): events pushed into the real
// SDL event queue at the start of given main-loop passes (the first pass is 1). One a line:
//   N key CODE down|up       keyboard scan code as the game numbers keys (1 Escape, 28 Enter)
//   N mouse DX DY            relative motion
//   N button 1|2|3 down|up   1 left, 2 right, 3 middle
//   N wheel STEPS            notches, positive away from the user
//   N text UTF-8-TEXT        typed text (the rest of the line)
//   N quit                   the game leaves as through its own quit choice
// Blank lines and lines starting with '#' are skipped; a bad line is reported and skipped.
struct ScriptEvent {
    enum Kind { key, mouse, button, wheel, typed, quit } kind = quit;
    int pass = 0;
    int a = 0;  // key code, dx, button, steps
    int b = 0;  // down (1) or up (0), dy
    std::string text;
};

// Parses a script; bad lines go to errors as "line N: ...".
std::vector<ScriptEvent> parseInputScript(const std::string& source, std::vector<std::string>& errors);

// Loads the script named by QORV_INPUT_SCRIPT once (problems reported on standard error;
// the run goes on) and pushes the events of this pass into the SDL queue.
void pushScriptedEvents(int pass);

// Replaces the script (tests); an empty list stops scripted input.
void setInputScript(std::vector<ScriptEvent> events);

// The SDL event type of a scripted quit.
uint32_t scriptQuitEventType();

}  // namespace platform
