/*
 * Tells whether a virtual key is down or newly pressed, using the platform's held states and press
 * counts. Tables built at compile time map each key to a mouse button or up to two scan codes.
 * Comparing the count with seenPresses catches a tap that began and ended between two questions.
 * Both question functions share that record, so whichever asks first uses up the tap.
 */
#include "world/VirtualKeys.h"

#include <cstdint>

#include "platform/input/Input.h"

platform::input::CursorPoint cursorPoint;

namespace {
// Set once a press has been reported, and cleared when a question finds the key up.
int32_t latches[kVirtualKeyCount] = {};
// The key's presses as the previous question saw them.
uint32_t seenPresses[kVirtualKeyCount] = {};

// Keyboard scan codes of a virtual key (second 0: one key only); 0 0 for none.
struct ScanPair {
    int first;
    int second;
};

constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kNumpad[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
constexpr int kFunction[12] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};

constexpr ScanPair scanCodesOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return {kLetters[vk - 'A'], 0};
    // The row codes run from 2 for '1' to 10 for '9'. '0' follows with 11, so it needs its own
    // line.
    if (vk >= '1' && vk <= '9') return {vk - '1' + 2, 0};
    if (vk == '0') return {11, 0};
    if (vk >= VK_NUMPAD0 && vk < VK_NUMPAD0 + 10) return {kNumpad[vk - VK_NUMPAD0], 0};
    if (vk >= VK_F1 && vk < VK_F1 + 12) return {kFunction[vk - VK_F1], 0};
    switch (vk) {
    case VK_BACK: return {14, 0};
    case VK_TAB: return {15, 0};
    case VK_RETURN: return {28, 156};
    // The general key answers for either side: it has both codes that VK_LSHIFT and VK_RSHIFT have
    // singly.
    case VK_SHIFT: return {42, 54};
    case VK_CONTROL: return {29, 157};
    case VK_MENU: return {56, 184};
    case VK_ESCAPE: return {1, 0};
    case VK_SPACE: return {57, 0};
    case VK_PRIOR: return {201, 0};
    case VK_NEXT: return {209, 0};
    case VK_END: return {207, 0};
    case VK_HOME: return {199, 0};
    case VK_LEFT: return {203, 0};
    case VK_UP: return {200, 0};
    case VK_RIGHT: return {205, 0};
    case VK_DOWN: return {208, 0};
    case VK_INSERT: return {210, 0};
    case VK_DELETE: return {211, 0};
    case VK_LSHIFT: return {42, 0};
    case VK_RSHIFT: return {54, 0};
    case VK_LCONTROL: return {29, 0};
    case VK_RCONTROL: return {157, 0};
    default: return {0, 0};
    }
}

// The mouse button of a virtual key, -1 for a key of the keyboard.
constexpr int buttonOf(int vk) {
    switch (vk) {
    case VK_LBUTTON: return 0;
    case VK_RBUTTON: return 1;
    case VK_MBUTTON: return 2;
    case VK_XBUTTON1: return 3;
    default: return -1;
    }
}

// Each virtual key's button and scan codes, worked out when compiling: every play start asks
// about all the keys.
struct KeySource {
    int button;
    ScanPair scan;
};

constexpr auto kKeySources = [] {
    struct Table {
        KeySource of[kVirtualKeyCount];
    } table{};
    for (int vk = 0; vk < kVirtualKeyCount; ++vk) table.of[vk] = {buttonOf(vk), scanCodesOf(vk)};
    return table;
}();

// The virtual keys with a button or a scan code: the others never see a press.
constexpr auto kSourcedKeys = [] {
    struct List {
        // A byte holds key numbers up to 255, so kVirtualKeyCount must not grow past 256.
        uint8_t key[kVirtualKeyCount];
        int count;
    } list{};
    for (int vk = 0; vk < kVirtualKeyCount; ++vk) {
        const KeySource& source = kKeySources.of[vk];
        if (source.button >= 0 || source.scan.first || source.scan.second)
            list.key[list.count++] = static_cast<uint8_t>(vk);
    }
    return list;
}();

uint32_t pressesOf(int vk) {
    namespace pin = platform::input;
    const KeySource& source = kKeySources.of[vk];
    if (source.button >= 0) return pin::buttonPressCount(source.button);
    const ScanPair scan = source.scan;
    // A press on either key changes the sum, which is compared only for being different, so an
    // unsigned wrap does no harm.
    return (scan.first ? pin::keyPressCount(scan.first) : 0) + (scan.second ? pin::keyPressCount(scan.second) : 0);
}

bool isHeld(int vk) {
    namespace pin = platform::input;
    const KeySource& source = kKeySources.of[vk];
    if (source.button >= 0) return pin::isButtonHeld(source.button);
    const ScanPair scan = source.scan;
    return (scan.first && pin::isKeyHeld(scan.first)) || (scan.second && pin::isKeyHeld(scan.second));
}
}  // namespace

int isVirtualKeyDown(int vk) {
    if (vk < 0 || vk >= kVirtualKeyCount) return 0;
    const uint32_t presses = pressesOf(vk);
    const bool pressedSince = presses != seenPresses[vk];
    // Must be stored on every question, or one tap would be reported again and again.
    seenPresses[vk] = presses;
    return isHeld(vk) || pressedSince ? 1 : 0;
}

// Reports a press once: a key held through three questions gives 1, 0, 0. It can report again only
// after a question has found the key up.
int isVirtualKeyPressed(int vk) {
    if (vk < 0 || vk >= kVirtualKeyCount) return 0;
    if (!isVirtualKeyDown(vk)) {
        latches[vk] = 0;
        return 0;
    }
    if (latches[vk]) return 0;
    latches[vk] = 1;
    return 1;
}

// Takes the current counts as seen, so earlier taps are not reported later. A key still held is
// down all the same. Only keys with a source are asked, as the others have a count of 0.
void forgetVirtualKeyPresses() {
    for (int i = 0; i < kSourcedKeys.count; ++i) seenPresses[kSourcedKeys.key[i]] = pressesOf(kSourcedKeys.key[i]);
}

// With its latch cleared, a key held through the reset counts as newly pressed at the next
// isVirtualKeyPressed.
void resetVirtualKeyLatches() {
    for (int32_t& latch : latches) latch = 0;
    forgetVirtualKeyPresses();
}

platform::input::CursorPoint readCursor() {
    // The global copy changes only here, so after moveCursor it keeps the old point until the next
    // read.
    cursorPoint = platform::input::cursorPosition();
    return cursorPoint;
}

void moveCursor(int x, int y) { platform::input::setCursorPosition(x, y); }
