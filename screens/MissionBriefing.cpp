/*
 * Runs the mission briefing: a camera flight to a panel, a list of missions and a page that types
 * out the chosen mission's text. state is 1 on the flight out, 0 on the flight back and 2 at rest;
 * page tells the frame, mouse and key code which of the two pages is active. Entering loads the
 * index into missionTable, and opening a mission reads its text through that table, so the index
 * has to be loaded first. Typing fills typedText from pageStart on, and a stack of page starts
 * lets the reader go back.
 */
#include "screens/MissionBriefing.h"

#include <cstring>

#include "engine/Input.h"
#include "platform/base/GamePath.h"
#include "screens/CylinderInstances.h"
#include "screens/PanelFlight.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/InterfaceText.h"
#include "shell/KitPanels.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

MissionBriefingState briefing;
MissionTable missionTable;

namespace {
constexpr int kMissingFileNotice = 11;
constexpr int kSoundTunnelIn = 4;
constexpr float kTypeInterval = 1.4f;
constexpr float kKeyRepeat = 4.0f;

MissionBriefingState& b = briefing;

// Reads the whole file into bytes, and returns false when it cannot be opened, is too large or
// fails while being read. bytes may then hold a part of the file, so callers must not use it after
// false.
bool readMissionFile(std::string& bytes) {
    FILE* f = platform::openGameFile(missionFilePath(dataFolder), "rb");
    if (!f) return false;
    bytes.clear();
    char chunk[4096];
    bool fits = true;
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        // Tested before the append, so bytes never grows past the limit; a file of exactly that
        // size still passes.
        if (bytes.size() + n > kMaxMissionFileSize) {
            fits = false;
            break;
        }
        bytes.append(chunk, n);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before the file is closed.
    const bool ok = fits && !std::ferror(f);
    std::fclose(f);
    return ok;
}

void layOutPages() {
    // Everything is placed relative to the panel, so b.panel must be set first. With the panel at
    // 10, 20, 630, 460 the first row is 26, 88, 615, 112, and each further row lies 26 lower,
    // which leaves a gap of 2. The two list buttons follow the rows in the same array, so an index
    // below kMissionRows is a row.
    const Rect& p = b.panel;
    for (int i = 0; i < kMissionRows; ++i)
        setRect(b.listRects[i], p.left + 16, p.top + 68 + 26 * i, p.left + 605, p.top + 92 + 26 * i);
    for (int j = 0; j < 2; ++j)
        setRect(b.listRects[kMissionRows + j], p.right - 300 + 140 * j, p.bottom - 64, p.right - 180 + 140 * j,
                p.bottom - 32);
    // missionBriefingMouse has no case for this button, so a click on it does nothing.
    setRect(b.textRects[BRIEFING_NONE_BUTTON], p.right - 300, p.bottom - 48, p.right - 180, p.bottom - 16);
    setRect(b.textRects[BRIEFING_BACK], p.right - 160, p.bottom - 48, p.right - 40, p.bottom - 16);
    setRect(b.textRects[BRIEFING_MORE], p.left + 48, p.bottom - 48, p.left + 168, p.bottom - 16);
    setRect(b.textRects[BRIEFING_PREVIOUS], p.left + 188, p.bottom - 48, p.left + 308, p.bottom - 16);
}

template <size_t N>
int firstHolding(const Rect (&rects)[N], int x, int y) {
    for (size_t i = 0; i < N; ++i) {
        const Rect& r = rects[i];
        // All four edges count as inside.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return static_cast<int>(i);
    }
    return -1;
}

// textEnded is left to the callers, because only some of them return to text that has not ended.
void clearTypedPage() {
    std::memset(b.typedText, 0, sizeof b.typedText);
    b.typedCount = 0;
    b.lastStep = 0;
    b.pageFull = 0;
}

// Ends each flight. On arrival the tunnel stops and panelBusy starts the window's opening; after
// the flight back the main menu becomes the screen, and page -1 keeps the rest of this frame from
// drawing a page.
void updateBriefingCamera() {
    if (b.state == 1) {
        if (flyOutToPanel()) {
            b.state = 2;
            b.tunnel = 0;
            panelBusy = 1;
        }
    } else if (b.state == 0) {
        b.tunnel = 1;
        if (flyBackFromPanel()) {
            b.state = 2;
            screenState = enteredScreenState = nextScreenState = SCREEN_MAIN_MENU;
            b.page = -1;
            menuTime = 0.0f;
        }
    }
}

// Moves when the countdown has run out, then waits: at frameFactor 1 the first frame moves and
// sets 4, the next four count down to 0 and the sixth moves again. The caller sets the countdown
// to 0 on release.
void heldArrow(float& countdown, void (*move)()) {
    menuTime = 0.0f;
    if (countdown > 0.0f) {
        countdown -= frameFactor;
    } else {
        countdown = kKeyRepeat;
        move();
    }
}
}  // namespace

void missionBriefingEnter() {
    placeMenuCamera(kPanelRestEye, kPanelRestTarget);
    b.panel = {10, 20, 630, 460};
    b.state = 1;
    screenState = enteredScreenState = nextScreenState = SCREEN_MISSIONS;
    // Needs the panel rectangle set above.
    layOutPages();
    b.tunnel = 1;
    b.page = kBriefingListPage;
    playInterfaceSound(kSoundTunnelIn);
    loadMissionIndex();
    b.listTop = b.cursorRow = b.selected = 0;
    upKeyRepeat = downKeyRepeat = 0.0f;
}

void missionBriefingFrame() {
    if (b.tunnel) processMenuTunnel();
    if (b.state != 2) missionBriefingBackdrop();
    updateBriefingCamera();
    // Tested again because updateBriefingCamera may just have ended a flight; the window's opening
    // then starts in this same frame.
    if (b.state != 2) return;
    if (panelBusy) {
        drawPanelOpening(b.panel.left, b.panel.top, b.panel.right, b.panel.bottom);
    } else if (b.page == kBriefingListPage) {
        drawMissionListPage();
    } else if (b.page == kBriefingTextPage) {
        typeBriefingText();
        drawMissionTextPage();
    }
}

void loadMissionIndex() {
    std::string bytes;
    if (!readMissionFile(bytes) || !readMissionIndex(bytes, missionTable)) showNotice(kMissingFileNotice);
}

// Reads the file afresh for each mission. A failure returns before b is changed, so the list page
// stays open under the notice.
void loadMissionText(int mission) {
    std::string bytes;
    size_t offset = 0, size = 0;
    if (!readMissionFile(bytes) || !missionTextSpan(missionTable, mission, bytes.size(), offset, size)) {
        showNotice(kMissingFileNotice);
        return;
    }
    // A copy of the span, since bytes ends with this call while the typing goes on for many
    // frames.
    b.text.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    // Entry 0 has to be 0: it is the start of the first page, to which previousBriefingPage
    // returns.
    std::memset(b.pageStack, 0, sizeof b.pageStack);
    clearTypedPage();
    b.textEnded = 0;
    b.pageStart = 0;
    b.nextPageStart = 0;
    textClipped = 0;
    b.pageDepth = 0;
    b.typeTimer = 0.0f;
    b.page = kBriefingTextPage;
}

// Only starts the flight; updateBriefingCamera changes the screen once the camera is back.
void missionBriefingLeave() {
    b.state = 0;
    playInterfaceSound(kSoundTunnelIn);
    startPanelFlightBack();
}

void typeBriefingText() {
    const int length = static_cast<int>(b.text.size());
    // Also ends an empty text at once, before the read of the next character below.
    if (b.pageStart + b.typedCount >= length) b.textEnded = 1;
    if (b.textEnded || b.pageFull) return;
    b.typeTimer += frameFactor;
    // At frameFactor 1 the timer passes 1.4 on the second frame, so a step comes every two frames;
    // what is left over is dropped when the timer is set to 0.
    if (b.typeTimer <= kTypeInterval) return;
    // One character a step: a CR LF pair and a two-byte character count as one.
    const int at = b.pageStart + b.typedCount;
    const unsigned char c = b.text[static_cast<size_t>(at)];
    int step = 1;
    // Any byte with its high bit set is taken as the first of a pair. If it is the last byte of
    // the text it counts alone, so the step never passes the end.
    if (at + 1 < length && ((c == '\r' && b.text[static_cast<size_t>(at) + 1] == '\n') || (c & 0x80))) step = 2;
    // One byte stays free for the closing zero. A pair that no longer fits is not split: the page
    // ends before it and the next one starts with it.
    if (b.typedCount + step > kTypedTextSize - 1) {
        b.pageFull = 1;
        b.nextPageStart = b.pageStart + b.typedCount;
        return;
    }
    b.typedCount += step;
    b.lastStep = step;
    b.typeTimer = 0.0f;
    // Copies the page from its start each time; the zeros from clearTypedPage end the string.
    std::memcpy(b.typedText, b.text.data() + b.pageStart, static_cast<size_t>(b.typedCount));
    if (b.pageStart + b.typedCount >= length) b.textEnded = 1;
}

// Works only once the page is full, and stops at the stack's last entry. From the first page with
// nextPageStart 500, pageDepth becomes 1 and both pageStack[1] and pageStart become 500.
void nextBriefingPage() {
    if (!b.pageFull || b.pageDepth + 1 >= kPageStackSize) return;
    ++b.pageDepth;
    b.pageStart = b.pageStack[b.pageDepth] = b.nextPageStart;
    clearTypedPage();
}

void previousBriefingPage() {
    if (b.pageDepth <= 0) return;
    --b.pageDepth;
    b.pageStart = b.pageStack[b.pageDepth];
    clearTypedPage();
    // The earlier page stops short of the text's end; with the flag still set, typeBriefingText
    // would type nothing.
    b.textEnded = 0;
}

void selectMissionRow(int row) {
    // Rows below the last mission are ignored: with 3 missions and listTop 0, row 3 changes
    // nothing.
    if (row < 0 || row >= kMissionRows || b.listTop + row >= missionTable.missionCount) return;
    b.cursorRow = row;
    b.selected = b.listTop + row;
}

// The cursor moves within the visible rows first, and the list scrolls only when it is at the top
// row. selected has to stay listTop + cursorRow, as it is what the open command loads.
void moveMissionCursorUp() {
    if (b.cursorRow > 0)
        --b.cursorRow;
    else if (b.listTop > 0)
        --b.listTop;
    b.selected = b.listTop + b.cursorRow;
}

void moveMissionCursorDown() {
    // Stops on the last mission; with an empty table the limit is -1, so nothing moves.
    if (b.listTop + b.cursorRow < missionTable.missionCount - 1) {
        if (b.cursorRow < kMissionRows - 1)
            ++b.cursorRow;
        else
            ++b.listTop;
    }
    b.selected = b.listTop + b.cursorRow;
}

int missionListButtonAt(int x, int y) { return firstHolding(b.listRects, x, y); }
int missionTextButtonAt(int x, int y) { return firstHolding(b.textRects, x, y); }

void missionBriefingMouse() {
    if (panelBusy) return;
    if (b.page == kBriefingListPage) {
        if (rightClick) missionBriefingLeave();
        if (!leftClick) return;
        const int hit = missionListButtonAt(menuCursorX, menuCursorY);
        if (hit >= 0 && hit < kMissionRows)
            selectMissionRow(hit);
        else if (hit == MISSION_OPEN)
            loadMissionText(b.selected);
        else if (hit == MISSION_LEAVE)
            missionBriefingLeave();
    } else if (b.page == kBriefingTextPage) {
        // The list position is not touched, so the list comes back with the same row selected.
        if (rightClick) {
            b.page = kBriefingListPage;
            return;
        }
        if (!leftClick) return;
        switch (missionTextButtonAt(menuCursorX, menuCursorY)) {
        case BRIEFING_BACK: b.page = kBriefingListPage; break;
        case BRIEFING_MORE: nextBriefingPage(); break;
        case BRIEFING_PREVIOUS: previousBriefingPage(); break;
        default: break;
        }
    }
}

void missionBriefingKeys() {
    // Keys do nothing during the flights or while the window opens.
    if (b.state != 2 || panelBusy) return;
    const int letterA = keys.letters['A' - 'A'], letterC = keys.letters['C' - 'A'];
    if (b.page == kBriefingListPage) {
        if (isKeyPressed(letterA) || isKeyPressed(keys.enter)) {
            loadMissionText(b.selected);
        } else if (isKeyPressed(letterC) || isKeyPressed(keys.escape)) {
            missionBriefingLeave();
        } else if (isKeyDown(keys.up)) {
            heldArrow(upKeyRepeat, moveMissionCursorUp);
        } else if (isKeyDown(keys.down)) {
            heldArrow(downKeyRepeat, moveMissionCursorDown);
        }
        // A fresh press moves at once.
        if (!isKeyDown(keys.up)) upKeyRepeat = 0.0f;
        if (!isKeyDown(keys.down)) downKeyRepeat = 0.0f;
    } else if (b.page == kBriefingTextPage) {
        // A has no action on this page; it only ends the key handling for the frame.
        if (isKeyPressed(letterA)) return;
        if (isKeyPressed(letterC) || isKeyPressed(keys.escape))
            b.page = kBriefingListPage;
        else if (isKeyPressed(keys.letters['N' - 'A']))
            nextBriefingPage();
        else if (isKeyPressed(keys.letters['P' - 'A']))
            previousBriefingPage();
    }
}
