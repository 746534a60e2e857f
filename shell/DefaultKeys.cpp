/*
 * Fills the one global table of key codes that handlers compare input against. Nothing is computed
 * later, so setDefaultKeys has to run before the first comparison; until then each entry is 0, the
 * same as none.
 */
#include "shell/DefaultKeys.h"

NamedKeys keys;

void setDefaultKeys() {
    keys.none = 0;
    keys.escape = 1;
    keys.enter = 28;
    keys.space = 57;
    keys.tab = 15;
    keys.backspace = 14;
    // The digit row runs 1 to 9 and then 0, so 1 is code 2, 9 is code 10 and 0 follows with 11.
    keys.digits[0] = 11;
    for (int d = 1; d <= 9; ++d) keys.digits[d] = 1 + d;
    // Scan codes follow the keyboard rows.
    const int letterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) keys.letters[i] = letterCodes[i];
    keys.minus = 12;
    keys.equals = 13;
    keys.leftBracket = 26;
    keys.rightBracket = 27;
    keys.semicolon = 39;
    keys.apostrophe = 40;
    keys.grave = 41;
    keys.backslash = 43;
    keys.comma = 51;
    keys.period = 52;
    keys.slash = 53;
    keys.leftShift = 42;
    keys.rightShift = 54;
    keys.leftControl = 29;
    // The right-hand twin of a key has the left one's code plus 128: 29 + 128 = 157 here, 56 + 128
    // = 184 for Alt.
    keys.rightControl = 157;
    keys.leftAlt = 56;
    keys.rightAlt = 184;
    keys.capsLock = 58;
    // F1 to F10 are 59 to 68. F11 and F12 cannot follow on, because 69 and 70 are Num Lock and
    // Scroll Lock.
    for (int f = 0; f < 10; ++f) keys.function[f] = 59 + f;
    keys.function[10] = 87;
    keys.function[11] = 88;
    keys.up = 200;
    keys.down = 208;
    keys.left = 203;
    keys.right = 205;
    keys.home = 199;
    keys.end = 207;
    keys.pageUp = 201;
    keys.pageDown = 209;
    keys.insert = 210;
    keys.del = 211;
    keys.numLock = 69;
    keys.scrollLock = 70;
    // Indexed by the digit on the key; the codes rise from the 7-8-9 row down to 0, with 74 and 78
    // left for minus and add.
    const int numpadCodes[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    for (int i = 0; i < 10; ++i) keys.numpad[i] = numpadCodes[i];
    keys.numpadMinus = 74;
    keys.numpadAdd = 78;
    keys.numpadDecimal = 83;
    keys.numpadEnter = 156;
    keys.numpadDivide = 181;
    keys.numpadMultiply = 55;
    keys.leftButton = 250;
    keys.rightButton = 251;
    keys.middleButton = 252;
    keys.wheelUp = 253;
    keys.wheelDown = 254;
}
