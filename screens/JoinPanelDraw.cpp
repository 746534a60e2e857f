// The arena lobby's join panel: the list of games found, its buttons, the entry boxes and the
// joining dialog.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "net/LobbyClient.h"
#include "screens/ArenaLobby.h"
#include "screens/MenuButton.h"
#include "screens/SessionList.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr int kTitleLine = 141, kFirstTopButtonLine = 142, kFirstBottomButtonLine = 149, kBusyLine = 152,
              kJoiningLines[2] = {153, 154}, kCancelLine = 116, kPasswordLine = 38, kAddressLine = 48,
              kCustomMapLine = 455;
// Each pair is a line of the text table and the x where that column's header starts.
constexpr int kHeaders[5][2] = {{145, 36}, {146, 296}, {155, 376}, {147, 456}, {148, 528}};
constexpr LabelColour kHighlighted{0, 1, 1, 1}, kIdle{0.3f, 0.7f, 0.7f, 1};
// The passworded-game marker's cell in the Hangul font sheet.
constexpr float kMarkerU0 = 0.0f, kMarkerU1 = 0.0625f, kMarkerV0 = 0.8125f, kMarkerV1 = 0.875f;

ArenaLobbyState& a = arenaLobby;

// A number outside the table gives an empty text instead of a read past its end.
const char* line(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The cell is a sixteenth of the sheet each way and is drawn 16 units square, from 32 to 48, left
// of the title at 52. Texturing is on only for this quad and is off again on return.
void passwordMarker(int top) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(hanJungJongTexture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(kMarkerU0, kMarkerV0);
    vertex2D(32, top);
    glTexCoord2f(kMarkerU1, kMarkerV0);
    vertex2D(48, top);
    glTexCoord2f(kMarkerU1, kMarkerV1);
    vertex2D(48, top + 16);
    glTexCoord2f(kMarkerU0, kMarkerV1);
    vertex2D(32, top + 16);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void rows() {
    if (a.shownList == LIST_NONE) return;
    const bool internet = a.shownList == LIST_INTERNET;
    for (int r = 0; r < kJoinRows; ++r) {
        const int index = a.listScroll + r;
        // Both bounds are needed: sessionCount says how many sessions there are,
        // kSessionListCapacity how many entries may be read.
        if (index < 0 || index >= sessionCount || index >= kSessionListCapacity) break;
        const SessionEntry& e = sessionList[index];
        // Rows are 24 units apart, so row 3 lies at 212. The text colour is set after the marker,
        // which sets white for itself.
        const int y = 140 + 24 * r;
        if (internet && e.passwordFlag) passwordMarker(y - 1);
        if (index == a.selectedSession)
            setTextColor(1, 1, 1, 1);
        else
            setTextColor(0, 0.8f, 0.8f, 1);
        const SessionRowTexts t = sessionRowTexts(e, line(kCustomMapLine));
        drawText(52, y, t.title);
        drawText(296, y, t.map);
        drawText(406, y, t.type);
        drawText(464, y, t.players);
        if (internet) drawText(532, y, t.ping);
    }
}

void footer() {
    if (a.shownList == LIST_NONE) return;
    // The LAN list counts against the sessions found, the internet list against gameRoomCount.
    const int total = a.shownList == LIST_LAN ? sessionCount : gameRoomCount;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a.processedCount, total);
    setTextColor(1, 1, 1, 1);
    // Aligns to the right by allowing 13 units a character: "7/12" has four, so it starts at 550 -
    // 52 = 498.
    drawTextMedium(550 - 13 * static_cast<int>(std::strlen(text)), 374, text);
}

// Draws only the box, its title and the field's background, not the typed text. Both rectangles
// centre on x = 315, midway between the ends of the panel's lines at 36 and 594.
void entryBox(int titleLine) {
    setColor(shapeColor, 0.2f, 0.2f, 0.7f, 0.7f);
    drawRect(120, 170, 510, 298, 1);
    setTextColor(1, 1, 1, 1);
    drawTextMediumCentered(120, 186, 510, line(titleLine));
    setColor(shapeColor, 0, 0, 0, 0.5f);
    drawRect(220, 220, 410, 252, 1);
    setColor(shapeColor, 0, 1, 1, 0.5f);
    drawRect(220, 220, 410, 252, 0);
}

void joiningDialog() {
    setColor(shapeColor, 0.2f, 0.2f, 0.7f, 0.7f);
    drawRect(100, 200, 540, 320, 1);
    setTextColor(1, 1, 0, 1);
    drawTextMediumCentered(100, 220, 540, line(kJoiningLines[0]));
    drawTextMediumCentered(100, 244, 540, line(kJoiningLines[1]));
    // The clickable area in joiningDialogMouse is written out with these same numbers.
    const Rect cancel{260, 280, 380, 312};
    const bool lit = inside(cancel, menuCursorX, menuCursorY);
    drawLabelButton(cancel, lit, {1, 1, 1, lit ? 1.0f : 0.7f}, lit ? kHighlighted : kIdle, cancel.top + 8,
                    line(kCancelLine));
}
}  // namespace

// Paints from back to front: background, buttons and list, then an entry box, then the joining
// dialog. Moving one of the last two forward would let the rows and buttons draw over it. The
// panel's state is only read here; joinPanelMouse and joinPanelKeys act on it.
void drawJoinPanel() {
    setProjection(2);
    glLoadIdentity();
    const Rect& p = a.joinPanel;
    glColor4f(1, 1, 1, 0.8f);
    drawImage(p.left, p.top, p.right, p.bottom, panelTexture);
    setColor(shapeColor, 0, 1, 1, 1);
    drawLine(36, 60, 594, 60);
    setTextColor(kHighlighted.r, kHighlighted.g, kHighlighted.b, 1);
    drawTextMedium(100, 36, line(kTitleLine));

    const bool entryOpen = a.passwordPromptOpen || a.addressEntryOpen;
    const bool dialogOpen = a.joining || a.updateDialogOpen;
    const int hover = joinButtonAt(menuCursorX, menuCursorY);
    for (int k = 0; k < 3; ++k) {
        const Rect top{55 + 180 * k, 68, 215 + 180 * k, 100};
        const bool lit = !entryOpen && !dialogOpen && hover == JOIN_LAN_SEARCH + k;
        drawLabelButton(top, lit, {1, 1, 1, lit ? 1.0f : 0.4f}, lit ? kHighlighted : kIdle, 76,
                        line(kFirstTopButtonLine + k));
    }
    setTextColor(1, 1, 1, 1);
    for (const auto& h : kHeaders) drawText(h[1], 110, line(h[0]));
    setColor(shapeColor, 0, 1, 1, 1);
    drawLine(36, 130, 594, 130);
    drawLine(36, 366, 594, 366);
    drawLine(36, 400, 594, 400);

    rows();
    footer();

    const bool busy = joinPanelBusy();
    for (int k = 0; k < 3; ++k) {
        const int b = JOIN_JOIN + k;
        // While busy only Stop can light up, and Join also needs a session in the list. An
        // unusable button is still drawn, in the idle colour and at 0.4 opacity.
        bool usable = !dialogOpen && !entryOpen;
        if (busy && b != JOIN_STOP) usable = false;
        if (!busy && b == JOIN_JOIN && sessionCount <= 0) usable = false;
        const bool lit = usable && hover == b;
        drawLabelButton(a.joinRects[b], lit, {1, 1, 1, lit ? 1.0f : 0.4f}, lit ? kHighlighted : kIdle, 414,
                        line(kFirstBottomButtonLine + k));
    }

    const Rect& up = a.joinRects[JOIN_UP];
    const Rect& down = a.joinRects[JOIN_DOWN];
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawUpArrowButton(up.left, up.top, up.right, up.bottom, hover == JOIN_UP);
    drawDownArrowButton(down.left, down.top, down.right, down.bottom, hover == JOIN_DOWN);
    glDisable(GL_TEXTURE_2D);

    if (busy) {
        // Each step lasts 3 counts. A counter of 44 gives 14 and an opacity of about 0.93, while
        // 45 gives 15, which wraps to 0; so the text brightens over 45 counts and starts again.
        const int blink = static_cast<int>(a.blinkCounter) / 3;
        setTextColor(0, 1, 0, static_cast<float>(blink % 15) * 0.0667f);
        drawTextMediumCentered(p.left, 376, p.right, line(kBusyLine));
    }
    // Only one entry box is shown; if both flags are set, the password prompt wins.
    if (a.passwordPromptOpen)
        entryBox(kPasswordLine);
    else if (a.addressEntryOpen)
        entryBox(kAddressLine);
    if (a.joining) joiningDialog();
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}
