#pragma once

// The key codes the menu and battle handlers name, filled once at start-up: DirectInput scan
// codes for keys, 250-254 for the mouse buttons and the wheel, 0 for none.
struct NamedKeys {
    int none;
    int escape, enter, space, tab, backspace;
    int digits[10];  // "0" to "9"
    int letters[26];  // "A" to "Z"
    int minus, equals, leftBracket, rightBracket, semicolon, apostrophe, grave, backslash, comma, period, slash;
    int leftShift, rightShift, leftControl, rightControl, leftAlt, rightAlt, capsLock;
    int function[12];  // F1 to F12
    int up, down, left, right, home, end, pageUp, pageDown, insert, del;
    int numLock, scrollLock, numpad[10], numpadMinus, numpadAdd, numpadDecimal, numpadEnter, numpadDivide,
        numpadMultiply;
    int leftButton, rightButton, middleButton, wheelUp, wheelDown;
};

extern NamedKeys keys;

void setDefaultKeys();
