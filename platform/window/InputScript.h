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
//
// The file is followed as it grows, so a test can give input once a program has reached a
// state it watches for: each pass reads the whole lines appended since the last, and a pass
// written "+N" is N passes after the pass that read the line. A line naming a pass that has
// gone by is reported and skipped. Appends only; a file rewritten from its start is not read
// again.
struct ScriptEvent {
    enum Kind { key, mouse, button, wheel, typed, quit } kind = quit;
    int pass = 0;
    int a = 0;  // key code, dx, button, steps
    int b = 0;  // down (1) or up (0), dy
    std::string text;
};

// Parses a script; bad lines go to errors as "line N: ...". A "+N" pass counts from
// readAtPass; firstLine numbers the source's first line in the errors.
std::vector<ScriptEvent> parseInputScript(const std::string& source, std::vector<std::string>& errors,
                                          int readAtPass = 0, int firstLine = 1);

// Opens the script named by QORV_INPUT_SCRIPT on the first call (problems reported on
// standard error; the run goes on), reads what was appended since the last pass and pushes
// the events of this pass into the SDL queue.
void pushScriptedEvents(int pass);

// Follows the script file at path from its start, as QORV_INPUT_SCRIPT names it; false (and
// reported) when it cannot be read.
bool followInputScript(const std::string& path);

// Replaces the script (tests); an empty list stops scripted input.
void setInputScript(std::vector<ScriptEvent> events);

// The SDL event type of a scripted quit.
uint32_t scriptQuitEventType();

}  // namespace platform
