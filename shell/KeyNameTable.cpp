/*
 * Translates between numeric key codes and the texts that stand for them. One flat array serves
 * both directions: keyNameOf indexes it directly, and keyCodeFromName searches an index built from
 * it on first use. Scan codes lie below 256 and Windows virtual keys from 256 up, and many keys
 * are named in both halves. The position of an entry is its code, so an entry put in or taken out
 * would shift the codes of those after it.
 */
#include "shell/KeyNameTable.h"

#include <string_view>
#include <unordered_map>

// clang-format off
const char* const KeyNameTable[kKeyNameCount] = {
    /*   0 */ " ", "ESCAPE", "1", "2", "3", "4", "5", "6",
    /*   8 */ "7", "8", "9", "0", "-", "=", "BACKSPACE", "TAB",
    /*  16 */ "Q", "W", "E", "R", "T", "Y", "U", "I",
    /*  24 */ "O", "P", "[", "]", "ENTER", "LEFT-CONTROL", "A", "S",
    /*  32 */ "D", "F", "G", "H", "J", "K", "L", ";",
    /*  40 */ "'", "`", "LEFT-SHIFT", "\\", "Z", "X", "C", "V",
    /*  48 */ "B", "N", "M", ",", ".", "/", "RIGHT-SHIFT", "*",
    /*  56 */ "LEFT-ALT", "SPACEBAR", "CAPS-LOCK", "F1", "F2", "F3", "F4", "F5",
    /*  64 */ "F6", "F7", "F8", "F9", "F10", "NUM-LOCK", "SCROLL-LOCK", "NUM-7",
    /*  72 */ "NUM-8", "NUM-9", "NUM-MINUS", "NUM-4", "NUM-5", "NUM-6", "NUM-ADD", "NUM-1",
    /*  80 */ "NUM-2", "NUM-3", "NUM-0", "NUM-DECIMAL", " ", " ", " ", "F11",
    /*  88 */ "F12", " ", " ", " ", " ", " ", " ", " ",
    /*  96 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 104 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 112 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 120 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 128 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 136 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 144 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 152 */ " ", " ", " ", " ", "NUM-ENTER", "RIGHT-CONTROL", " ", " ",
    /* 160 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 168 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 176 */ " ", " ", " ", "NUM-COMMA", " ", "NUM-DIVIDE", " ", "SYSRQ",
    /* 184 */ "RIGHT-ALT", " ", " ", " ", " ", " ", " ", " ",
    /* 192 */ " ", " ", " ", " ", " ", " ", " ", "HOME",
    /* 200 */ "UP", "PGUP", " ", "LEFT", " ", "RIGHT", " ", "END",
    /* 208 */ "DOWN", "PGDN", "INSERT", "DELETE", " ", " ", " ", " ",
    /* 216 */ " ", " ", " ", "LEFT-WIN", "RIGHT-WIN", "APPS", " ", " ",
    /* 224 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 232 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 240 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 248 */ " ", " ", "LEFT-BUTTON", "RIGHT-BUTTON", "MIDDLE-BUTTON", "WHEEL-UP", "WHEEL-DOWN", " ",
    /* 256 */ " ", "LEFT-BUTTON", "RIGHT-BUTTON", "CANCEL", "MIDDLE-BUTTON", " ", " ", " ",
    /* 264 */ "BACKSPACE", "TAB", " ", " ", "CLEAR", "ENTER", " ", " ",
    /* 272 */ "SHIFT", "CONTROL", "ALT", "PAUSE", "CAPS-LOCK", "HANGUL", " ", "JUNJA",
    /* 280 */ "FINAL", "HANJA", " ", "ESCAPE", "CONVERT", "NONCONVERT", "ACCEPT", "MODECHANGE",
    /* 288 */ "SPACEBAR", "PGUP", "PGDN", "END", "HOME", "LEFT", "UP", "RIGHT",
    /* 296 */ "DOWN", "SELECT", "PRINT", "EXECUTE", "SNAPSHOT", "INSERT", "DELETE", "HELP",
    /* 304 */ "0", "1", "2", "3", "4", "5", "6", "7",
    /* 312 */ "8", "9", " ", " ", " ", " ", " ", " ",
    /* 320 */ " ", "A", "B", "C", "D", "E", "F", "G",
    /* 328 */ "H", "I", "J", "K", "L", "M", "N", "O",
    /* 336 */ "P", "Q", "R", "S", "T", "U", "V", "W",
    /* 344 */ "X", "Y", "Z", "LEFT-WIN", "RIGHT-WIN", "APPS", " ", " ",
    /* 352 */ "NUM-0", "NUM-1", "NUM-2", "NUM-3", "NUM-4", "NUM-5", "NUM-6", "NUM-7",
    /* 360 */ "NUM-8", "NUM-9", "*", "NUM-ADD", "/", "NUM-MINUS", "NUM-DECIMAL", "NUM-DIVIDE",
    /* 368 */ "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    /* 376 */ "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    /* 384 */ "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    /* 392 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 400 */ "NUM-LOCK", "SCROLL-LOCK", " ", " ", " ", " ", " ", " ",
    /* 408 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 416 */ "LEFT-SHIFT", "RIGHT-SHIFT", "LEFT-CONTROL", "RIGHT-CONTROL", "LEFT-ALT", "RIGHT-ALT", " ", " ",
    /* 424 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 432 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 440 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 448 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 456 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 464 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 472 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 480 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 488 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 496 */ " ", " ", " ", " ", " ", " ", " ", " ",
    /* 504 */ " ", " ", "LEFT-BUTTON", "RIGHT-BUTTON", "MIDDLE-BUTTON", "WHEEL-UP", "WHEEL-DOWN", " ",
};
// clang-format on

const char* keyNameOf(int keyCode) {
    // Both ends are checked because -1, which keyCodeFromName gives for an unknown name, may be
    // passed in here. It comes back as a blank, the same text an unnamed entry has, so a caller
    // cannot tell the two cases apart by the result.
    if (keyCode < 0 || keyCode >= kKeyNameCount) return " ";
    return KeyNameTable[keyCode];
}

// Going from code to name and back is not exact for a name that occurs twice. ENTER stands at 28
// and at 269 (256 + virtual key 13), and the lookup gives 28, so 269 comes back as 28. F13 stands
// only at 380 and comes back unchanged. A single blank counts as a name too and gives 0, the first
// blank entry, which is the code for no key.
int keyCodeFromName(std::string_view name) {
    // Every configuration file looks up some forty names: one pass over the table builds the
    // index, in which the first entry of a name stays.
    static const std::unordered_map<std::string_view, int> codes = [] {
        // The keys are views of the string literals in the table, which live as long as the
        // program, so no text is copied and no view can dangle.
        std::unordered_map<std::string_view, int> byName;
        // Counting upwards matters: emplace leaves an existing key alone, so the lowest code wins.
        // The table has to be filled to its last entry, since one left out would be a null
        // pointer, from which no string_view can be made.
        for (int code = 0; code < kKeyNameCount; ++code) byName.emplace(KeyNameTable[code], code);
        return byName;
    }();
    const auto it = codes.find(name);
    return it == codes.end() ? -1 : it->second;
}
