/*
 * Plays a text script of input events into the SDL queue, pass by pass. Each call of
 * pushScriptedEvents first reads what the script file has gained, parses the complete lines and
 * merges them into a list sorted by pass, then pushes the entries for the current pass. A shared
 * state keeps the open file, the unfinished last line, the line count for error texts and the
 * index of the next entry. Tests can put a ready list in place of the file, which closes it. Pass
 * numbers must rise from call to call, since entries once passed over are not visited again.
 */
#include "platform/window/InputScript.h"

#include <SDL.h>

#include "platform/input/SdlInput.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {
constexpr size_t kLongestLine = 1 << 16;

struct ScriptState {
    bool loaded = false;
    std::vector<ScriptEvent> events;  // sorted by pass
    // Entries before this index are done with; those from it on are still to come and stay sorted.
    size_t next = 0;
    std::FILE* file = nullptr;  // the script followed as it grows
    std::string path;
    std::string partial;  // a last line not yet ended
    int lines = 0;        // whole lines read so far
};

ScriptState& state() {
    static ScriptState s;
    return s;
}

// Resets only what belongs to the file; callers replace events and next themselves.
void closeScript(ScriptState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.partial.clear();
    s.lines = 0;
}

bool parseInt(const std::string& word, int& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    // Trailing characters fail, and so does a number too big for long, which strtol clamps to a
    // limit outside this range. The bound of 1000000000 also leaves room in an int for adding the
    // current pass to a relative one.
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseUpDown(const std::string& word, int& out) {
    if (word == "down") out = 1;
    else if (word == "up") out = 0;
    else return false;
    return true;
}

void loadFromEnvironment() {
    ScriptState& s = state();
    // Set even when no script is named, so the environment is looked up once and not on every
    // pass.
    s.loaded = true;
    const char* path = std::getenv("QORV_INPUT_SCRIPT");
    if (path && *path) followInputScript(path);
}

// Takes the whole lines the file has gained; an unended last line waits for the next pass.
void readAppended(ScriptState& s, int pass) {
    char buffer[4096];
    std::string fresh;
    size_t got = 0;
    // The last read ended at end of file and set the stream's flag; while it stands, fread may
    // return nothing although the file has grown.
    std::clearerr(s.file);
    while ((got = std::fread(buffer, 1, sizeof buffer, s.file)) > 0) fresh.append(buffer, got);
    if (fresh.empty()) return;
    s.partial += fresh;
    // With "5 quit" and a newline followed by "7 key 2", the first line is parsed now and "7 key
    // 2" stays in partial until its newline comes.
    const size_t end = s.partial.rfind('\n');
    if (end == std::string::npos) {
        // No script line is this long: what never ends is dropped, not held without bound.
        if (s.partial.size() > kLongestLine) {
            std::fprintf(stderr, "QORV_INPUT_SCRIPT %s: line %d has no end; skipped\n", s.path.c_str(), s.lines + 1);
            s.partial.clear();
        }
        return;
    }
    const std::string whole = s.partial.substr(0, end + 1);
    s.partial.erase(0, end + 1);
    std::vector<std::string> errors;
    // Must run before lines is raised: after 3 whole lines, the first new one is numbered 4 in the
    // errors.
    std::vector<ScriptEvent> added = parseInputScript(whole, errors, pass, s.lines + 1);
    s.lines += static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    for (const std::string& e : errors) std::fprintf(stderr, "QORV_INPUT_SCRIPT %s: %s\n", s.path.c_str(), e.c_str());
    for (const ScriptEvent& ev : added) {
        // Dropped here so that it is reported; pushScriptedEvents would pass over it silently.
        if (ev.pass < pass) {
            std::fprintf(stderr, "QORV_INPUT_SCRIPT %s: pass %d has gone by (now %d); skipped\n", s.path.c_str(),
                         ev.pass, pass);
            continue;
        }
        s.events.push_back(ev);
    }
    // Only the part from next on is sorted, so a new line can slip in ahead of waiting ones
    // without moving finished entries across the index. The stable sort keeps script order within
    // a pass, so a key's down stays before its up.
    std::stable_sort(s.events.begin() + static_cast<std::ptrdiff_t>(s.next), s.events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.pass < y.pass; });
}

void pushText(const std::string& text) {
    // SDL carries at most 31 bytes per event; split only between UTF-8 characters.
    size_t pos = 0;
    while (pos < text.size()) {
        // The byte after the piece tells whether the cut is good: a continuation byte there means
        // a split character, and the piece shrinks. Eleven 3-byte characters are 33 bytes: 31
        // would cut into the last one, so 30 go first and then 3.
        size_t len = std::min<size_t>(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1, text.size() - pos);
        while (len > 0 && pos + len < text.size() && (static_cast<unsigned char>(text[pos + len]) & 0xC0) == 0x80) --len;
        // A run of continuation bytes with no start in reach is not valid UTF-8; it is cut at full
        // length so the loop still moves on.
        if (len == 0) len = std::min<size_t>(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1, text.size() - pos);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text.data() + pos, len);
        e.text.text[len] = '\0';
        SDL_PushEvent(&e);
        pos += len;
    }
}

void push(const ScriptEvent& ev) {
    SDL_Event e{};
    switch (ev.kind) {
    case ScriptEvent::key:
        e = input::makeKeyEvent(ev.a, ev.b != 0);
        // The parser checks only the range 1 to 255, and not every code in it belongs to a key.
        if (e.key.keysym.scancode == SDL_SCANCODE_UNKNOWN) {
            std::fprintf(stderr, "QORV_INPUT_SCRIPT: no key has the code %d\n", ev.a);
            return;
        }
        break;
    case ScriptEvent::mouse:
        e = input::makeMotionEvent(ev.a, ev.b);
        break;
    case ScriptEvent::button:
        e = input::makeButtonEvent(ev.a, ev.b != 0);
        break;
    case ScriptEvent::wheel:
        e = input::makeWheelEvent(ev.a);
        break;
    case ScriptEvent::typed:
        // Text may need several events, so pushText queues them itself and the common push below
        // is skipped.
        pushText(ev.text);
        return;
    case ScriptEvent::quit:
        e.type = scriptQuitEventType();
        break;
    }
    SDL_PushEvent(&e);
}
}  // namespace

std::vector<ScriptEvent> parseInputScript(const std::string& source, std::vector<std::string>& errors,
                                          int readAtPass, int firstLine) {
    std::vector<ScriptEvent> events;
    std::istringstream lines(source);
    std::string line;
    int number = firstLine - 1;
    while (std::getline(lines, line)) {
        ++number;
        // Lets scripts with CR LF line ends parse like the others.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string passWord, verb;
        words >> passWord >> verb;
        ScriptEvent ev;
        auto bad = [&](const char* why) { errors.push_back("line " + std::to_string(number) + ": " + why); };
        const bool relative = !passWord.empty() && passWord[0] == '+';
        // Checked before the current pass is added, so "+0" is refused and a relative event falls
        // at the earliest in the pass after the reading one.
        if (!parseInt(relative ? passWord.substr(1) : passWord, ev.pass) || ev.pass < 1) {
            bad("the pass number must be 1 or more");
            continue;
        }
        // "+3" read in pass 10 becomes pass 13.
        if (relative) ev.pass += readAtPass;
        std::vector<std::string> args;
        std::string w;
        bool ok = true;
        if (verb == "text") {
            ev.kind = ScriptEvent::typed;
            std::getline(words, ev.text);
            // Only the one separating space goes; further spaces are part of the text, so two
            // spaces before "hi" type a space and then "hi".
            if (!ev.text.empty() && ev.text.front() == ' ') ev.text.erase(0, 1);
            if (ev.text.empty()) ok = false;
        } else {
            while (words >> w) args.push_back(w);
            if (verb == "key") {
                ev.kind = ScriptEvent::key;
                // The word count is tested first, which keeps the indexing within args and refuses
                // lines with extra words.
                ok = args.size() == 2 && parseInt(args[0], ev.a) && ev.a >= 1 && ev.a <= 255 && parseUpDown(args[1], ev.b);
            } else if (verb == "mouse") {
                ev.kind = ScriptEvent::mouse;
                ok = args.size() == 2 && parseInt(args[0], ev.a) && parseInt(args[1], ev.b);
            } else if (verb == "button") {
                ev.kind = ScriptEvent::button;
                ok = args.size() == 2 && parseInt(args[0], ev.a) && ev.a >= 1 && ev.a <= 3 && parseUpDown(args[1], ev.b);
            } else if (verb == "wheel") {
                ev.kind = ScriptEvent::wheel;
                ok = args.size() == 1 && parseInt(args[0], ev.a) && ev.a >= -1000 && ev.a <= 1000;
            } else if (verb == "quit") {
                ev.kind = ScriptEvent::quit;
                ok = args.empty();
            } else {
                bad("unknown event");
                continue;
            }
        }
        if (!ok) {
            // The joined string lives until the end of this statement, long enough for bad to copy
            // it.
            bad(("bad arguments for " + verb).c_str());
            continue;
        }
        events.push_back(ev);
    }
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& x, const ScriptEvent& y) { return x.pass < y.pass; });
    return events;
}

void setInputScript(std::vector<ScriptEvent> events) {
    ScriptState& s = state();
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& x, const ScriptEvent& y) { return x.pass < y.pass; });
    closeScript(s);
    // Keeps a later pushScriptedEvents from loading the environment's script over this list.
    s.loaded = true;
    s.events = std::move(events);
    s.next = 0;
}

bool followInputScript(const std::string& path) {
    ScriptState& s = state();
    closeScript(s);
    // Set before the file is opened, so a script that cannot be read is reported once and not
    // tried again on each pass.
    s.loaded = true;
    s.events.clear();
    s.next = 0;
    s.file = std::fopen(path.c_str(), "rb");
    if (!s.file) {
        std::fprintf(stderr, "QORV_INPUT_SCRIPT: cannot read %s; running without scripted input\n", path.c_str());
        return false;
    }
    s.path = path;
    return true;
}

void pushScriptedEvents(int pass) {
    ScriptState& s = state();
    if (!s.loaded) loadFromEnvironment();
    // Reading comes before pushing, so a line for the current pass still takes effect if it was
    // appended in time.
    if (s.file) readAppended(s, pass);
    while (s.next < s.events.size() && s.events[s.next].pass <= pass) {
        // If the caller's pass number jumps, entries for the passes left out are dropped rather
        // than pushed late.
        if (s.events[s.next].pass == pass) push(s.events[s.next]);
        ++s.next;
    }
}

uint32_t scriptQuitEventType() {
    // Registered once, on the first call; later calls must get the same number, as translateEvent
    // compares against it.
    static uint32_t type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace platform
