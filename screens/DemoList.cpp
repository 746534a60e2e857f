/*
 * Fills the list of demos from a folder and lets the player mark, scroll and start them.
 * openAutoplayList resets the shared list and lays out the rectangles before the scan, which
 * appends from demoCount onwards. The mouse and key handlers then work on the same entries,
 * turning a row into an entry by adding demoListScroll. playMarkedDemos only sets the warp flag
 * and closes the window; the marks stay in demoList.
 */
#include "screens/DemoList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "platform/base/GamePath.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "world/GameSettings.h"

int demoListOpen = 0;
int demoListScroll = 0;
Rect demoWindowRect{80, 40, 560, 440};
Rect demoListRects[kDemoListRects];

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2;
constexpr float kHeldRepeat = 5.0f, kKeyRepeat = 4.0f;
constexpr const char* kDemoFolder = "autoplay";

bool endsWithApe(const std::string& name) {
    if (name.size() < 4) return false;
    const char* tail = name.c_str() + name.size() - 4;
    // Setting bit 0x20 folds ASCII capitals to lower case, so 'A' (0x41) compares as 'a' (0x61).
    // The dot is compared as it is.
    return tail[0] == '.' && (tail[1] | 0x20) == 'a' && (tail[2] | 0x20) == 'p' && (tail[3] | 0x20) == 'e';
}

void layOutDemoList() {
    setRect(demoListRects[DEMO_SCROLL_UP], 510, 112, 542, 176);
    setRect(demoListRects[DEMO_SCROLL_DOWN], 510, 212, 542, 276);
    setRect(demoListRects[DEMO_REPEAT], 96, 294, 296, 310);
    setRect(demoListRects[DEMO_SHUFFLE], 96, 324, 296, 340);
    setRect(demoListRects[DEMO_MARK_ALL], 180, 348, 300, 380);
    setRect(demoListRects[DEMO_UNMARK_ALL], 340, 348, 460, 380);
    setRect(demoListRects[DEMO_PLAY], 180, 388, 300, 420);
    setRect(demoListRects[DEMO_CLOSE], 340, 388, 460, 420);
    for (int r = 0; r < kDemoRows; ++r) setRect(demoListRects[DEMO_FIRST_ROW + r], 120, 84 + 20 * r, 480, 100 + 20 * r);
}

// Keeps the count within the array even if demoCount is not, so loops and index checks can rely on
// it.
int listedCount() { return std::clamp(static_cast<int>(demoCount), 0, kDemoListCapacity); }

bool scrollUp() {
    if (demoListScroll <= 0) return false;
    --demoListScroll;
    playInterfaceSound(kSoundMove);
    return true;
}

bool scrollDown() {
    // Twelve demos in ten rows give a last scroll of 2. The sound comes after this test, so an
    // arrow at the end of the list is silent.
    if (demoListScroll + kDemoRows >= listedCount()) return false;
    ++demoListScroll;
    playInterfaceSound(kSoundMove);
    return true;
}

// A held arrow key: a press steps at once, a held key every 4 frame units.
void heldKeyStep(float& countdown, bool (*step)()) {
    // menuTime also times the mouse's held arrows, so a held key keeps postponing that repeat.
    menuTime = 0.0f;
    // With frameFactor 1, the step sets 4, the next four calls count it down to 0 and the fifth
    // steps again.
    if (countdown <= 0.0f) {
        countdown = kKeyRepeat;
        step();
    } else {
        countdown -= frameFactor;
    }
}
}  // namespace

void openAutoplayList() {
    // The scan appends, so without this reset a second opening would add the files again.
    demoCount = 0;
    demoListScroll = 0;
    panelBusy = 1;
    demoWindowRect = {80, 40, 560, 440};
    std::memset(demoList, 0, sizeof demoList);
    layOutDemoList();
    scanAutoplayFolder();
    demoListOpen = 1;
}

void closeAutoplayList() { demoListOpen = 0; }

void scanAutoplayFolder() {
    std::vector<std::string> names;
    // If the folder cannot be listed, the list stays as it was, which is empty when called from
    // openAutoplayList.
    if (!platform::listGameFolderFiles(kDemoFolder, names)) return;
    // The system lists a folder in no particular order; the list is shown by name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The cut comes after sorting, so a full list holds the first names in byte order, where
        // capitals precede small letters.
        if (demoCount >= kDemoListCapacity) break;
        // A cut name would name another file.
        if (!endsWithApe(name) || name.size() > kDemoNameLimit) continue;
        DemoEntry& e = demoList[demoCount++];
        // memcpy brings no terminator; the zeros written here supply it, so the name field must be
        // longer than kDemoNameLimit.
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.data(), name.size());
        e.marked = 0;
    }
}

void toggleDemoMark(int index) {
    if (index < 0 || index >= listedCount()) return;
    demoList[index].marked = demoList[index].marked ? 0 : 1;
}

void markAllDemos() {
    for (int i = 0; i < listedCount(); ++i) demoList[i].marked = 1;
}

void unmarkAllDemos() {
    // Covers the whole array, not just the listed entries.
    for (DemoEntry& e : demoList) e.marked = 0;
    isLooping = 1;
    isRandomOrder = 0;
}

void playMarkedDemos() {
    bool any = false;
    for (int i = 0; i < listedCount() && !any; ++i) any = demoList[i].marked == 1;
    // With nothing marked the window stays open and no sound plays.
    if (!any) return;
    playInterfaceSound(kSoundSelect);
    launchWarpActive = 1;
    closeAutoplayList();
}

int demoListRectAt(int x, int y) {
    for (int i = 0; i < kDemoListRects; ++i) {
        const Rect& r = demoListRects[i];
        // The edges count as inside. Rows are 16 high and 20 apart, so y 102, between the first
        // two rows, hits nothing.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return -1;
}

void autoplayListMouse() {
    const int hit = demoListRectAt(menuCursorX, menuCursorY);
    if (leftClick) {
        menuTime = 0.0f;
        switch (hit) {
        case DEMO_SCROLL_UP: scrollUp(); break;
        case DEMO_SCROLL_DOWN: scrollDown(); break;
        case DEMO_REPEAT: isLooping = !isLooping; break;
        case DEMO_SHUFFLE: isRandomOrder = !isRandomOrder; break;
        case DEMO_MARK_ALL: markAllDemos(); break;
        case DEMO_UNMARK_ALL: unmarkAllDemos(); break;
        case DEMO_PLAY: playMarkedDemos(); break;
        case DEMO_CLOSE: closeAutoplayList(); break;
        default:
            // A miss is -1 and fails this test. With demoListScroll at 3, hit 10 is row 2 and so
            // entry 5; toggleDemoMark ignores rows below the last entry.
            if (hit >= DEMO_FIRST_ROW) {
                playInterfaceSound(kSoundMove);
                toggleDemoMark(demoListScroll + hit - DEMO_FIRST_ROW);
            }
            break;
        }
        return;
    }
    // The click has zeroed menuTime, so the first repeat comes 5 units later and each further one
    // after another 5.
    if (leftButtonDown && menuTime >= kHeldRepeat && (hit == DEMO_SCROLL_UP || hit == DEMO_SCROLL_DOWN)) {
        if (hit == DEMO_SCROLL_UP)
            scrollUp();
        else
            scrollDown();
        menuTime = 0.0f;
    }
}

void autoplayListKeys() {
    if (isKeyPressed(keys.escape)) {
        playInterfaceSound(kSoundSelect);
        closeAutoplayList();
    } else if (isKeyPressed(keys.letters['O' - 'A'])) {
        // No sound here, because playMarkedDemos plays its own once it has found a mark.
        playMarkedDemos();
    } else if (isKeyPressed(keys.letters['C' - 'A'])) {
        playInterfaceSound(kSoundSelect);
        closeAutoplayList();
    } else if (isKeyPressed(keys.letters['R' - 'A'])) {
        playInterfaceSound(kSoundSelect);
        isRandomOrder = !isRandomOrder;
    } else if (isKeyPressed(keys.letters['D' - 'A'])) {
        playInterfaceSound(kSoundSelect);
        unmarkAllDemos();
    } else if (isKeyPressed(keys.letters['A' - 'A'])) {
        playInterfaceSound(kSoundSelect);
        markAllDemos();
    }
    // Tested apart from the chain above, so scrolling works alongside the letter keys. Up wins
    // when both arrows are held, and the countdown for down then stands still.
    if (isKeyDown(keys.up))
        heldKeyStep(upKeyRepeat, scrollUp);
    else if (isKeyDown(keys.down))
        heldKeyStep(downKeyRepeat, scrollDown);
    // Releasing a key lets its next press step at once.
    if (!isKeyDown(keys.up)) upKeyRepeat = 0.0f;
    if (!isKeyDown(keys.down)) downKeyRepeat = 0.0f;
}
