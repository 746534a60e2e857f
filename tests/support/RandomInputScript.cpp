#include "tests/support/RandomInputScript.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "platform/input/SdlInput.h"

namespace {
// The keys the screens and the battle answer: Escape, Enter, Tab, Backspace, Space, the
// arrows, Delete, F1, the letters and the digits. They come up three times as often as any
// other key of the keyboard.
std::vector<int> favouredKeys() {
    std::vector<int> keys = {1, 28, 15, 14, 57, 200, 208, 203, 205, 211, 59};
    for (int code = 16; code <= 25; ++code) keys.push_back(code);  // Q to P
    for (int code = 30; code <= 38; ++code) keys.push_back(code);  // A to L
    for (int code = 44; code <= 50; ++code) keys.push_back(code);  // Z to M
    for (int code = 2; code <= 11; ++code) keys.push_back(code);   // 1 to 0
    return keys;
}

// Every game key code the input layer has an SDL key for.
std::vector<int> knownKeys() {
    std::vector<int> keys;
    for (int code = 1; code <= 255; ++code)
        if (platform::input::sdlFromScanCode(code) != SDL_SCANCODE_UNKNOWN) keys.push_back(code);
    return keys;
}

std::string randomText(std::mt19937& random) {
    static const char* const pieces[] = {"a", "Z", "7", " ", "-", "_", ".", "/", "\\", "%s", "%n", "..", "~",
                                         "\xea\xb0\x80", "\xed\x95\x9c", "\xc3\xa9", "\xe2\x82\xac", "\"", "'", "|"};
    std::uniform_int_distribution<int> length(1, 40), piece(0, int(std::size(pieces)) - 1), letter('!', '~');
    std::string text;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
        if (random() % 3 == 0)
            text += pieces[piece(random)];
        else
            text += char(letter(random));
    }
    // The script drops one space before the text; a text of spaces alone would be empty.
    return "x" + text;
}
}  // namespace

std::string randomInputScript(const RandomInputOptions& o) {
    std::mt19937 random(o.seed);
    const std::vector<int> favoured = favouredKeys(), known = knownKeys();
    std::multimap<int, std::string> lines;  // by pass
    auto at = [&](int pass, const std::string& line) { lines.emplace(pass, std::to_string(pass) + " " + line); };
    // A key or button is pressed again only once its last release has come.
    std::map<std::string, int> releasedAt;
    const int last = std::max(o.firstPass + 2, o.lastPass);
    const int events = std::max(1, (last - o.firstPass) * o.eventsPer100Passes / 100);
    std::uniform_int_distribution<int> passOf(o.firstPass, last - 2), kind(0, 99), move(-240, 240);
    std::vector<int> passes(static_cast<size_t>(events));
    for (int& pass : passes) pass = passOf(random);
    std::sort(passes.begin(), passes.end());
    for (const int pass : passes) {
        const int k = kind(random);
        if (k < 55) {
            // A key: mostly a tap of a pass or two, sometimes held for up to three seconds.
            const bool common = random() % 4 != 0;
            const int code = common ? favoured[random() % favoured.size()] : known[random() % known.size()];
            const int hold = random() % 5 == 0 ? 1 + int(random() % 150) : int(random() % 3);
            const std::string name = "key " + std::to_string(code);
            if (releasedAt[name] >= pass) continue;
            const int up = std::min(last - 1, pass + hold);
            at(pass, name + " down");
            at(up, name + " up");
            releasedAt[name] = up;
        } else if (k < 75) {
            at(pass, "mouse " + std::to_string(move(random)) + " " + std::to_string(move(random)));
        } else if (k < 90) {
            const int button = random() % 6 == 0 ? 2 + int(random() % 2) : 1;
            const std::string name = "button " + std::to_string(button);
            if (releasedAt[name] >= pass) continue;
            const int up = std::min(last - 1, pass + int(random() % 4));
            at(pass, name + " down");
            at(up, name + " up");
            releasedAt[name] = up;
        } else if (k < 94) {
            at(pass, "wheel " + std::to_string(int(random() % 7) - 3));
        } else {
            at(pass, "text " + randomText(random));
        }
    }
    std::ostringstream out;
    for (const auto& [pass, line] : lines) out << line << '\n';
    return out.str();
}
