// The mission briefing's list page and text page.
#include <cstdio>

#include "engine/GL.h"
#include "screens/MenuButton.h"
#include "screens/MissionBriefing.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr int kListTitleLine = 511, kMissionColumnLine = 512, kBriefingLine = 516, kFirstListButtonLine = 517;
constexpr int kFirstStatusLine = 511, kFirstTextButtonLine = 521;
constexpr int kTextLeft = 32, kTextTop = 64, kTextClipRight = 574, kTextClipBottom = 118;
constexpr int kLineHeight = 17, kCaretWidth = 8;

MissionBriefingState& b = briefing;

// Out-of-range numbers give an empty string, so a status line read from the mission file cannot
// index outside the table: a sum of -89 draws nothing.
const char* line(long long n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

void bright() { setTextColor(0, 1, 1, 1); }
void dim() { setTextColor(0, 0.6f, 0.6f, 1); }

// Steps 1 to 3 of both pages: the panel, its title and the frame with the dividing line.
void pageFrame(int titleLine, int dividerFromBottom) {
    setProjection(2);
    glLoadIdentity();
    const Rect& p = b.panel;
    setColor(shapeColor, 0.1f, 0.2f, 0.5f, 0.5f);
    drawRect(p.left, p.top, p.right, p.bottom, 1);
    bright();
    drawTextMedium(p.left + 16, p.top + 10, line(titleLine));
    setColor(shapeColor, 0, 1, 1, 1);
    drawRect(p.left + 8, p.top + 32, p.right - 8, p.bottom - 8, 0);
    // The divider is measured from the panel's bottom. With the bottom at 460 the list page passes
    // 160 and gets y 300, the text page passes 64 and gets y 396.
    drawLine(p.left + 24, p.bottom - dividerFromBottom, p.right - 24, p.bottom - dividerFromBottom);
}

// A sheet button with its label; a disabled one is grey.
void labelButton(const Rect& r, int label, bool lit, bool enabled, int textY) {
    constexpr LabelColour kWhite{1, 1, 1, 1}, kGrey{0.6f, 0.6f, 0.6f, 1};
    constexpr LabelColour kBright{0, 1, 1, 1}, kDim{0, 0.6f, 0.6f, 1};
    // Disabled outranks hovered: the frame is lit only when both flags are set, and the label
    // colour tests enabled first.
    drawLabelButton(r, enabled && lit, enabled ? kWhite : kGrey, !enabled ? kGrey : lit ? kBright : kDim, textY,
                    line(label));
}
}  // namespace

void drawMissionListPage() {
    pageFrame(kListTitleLine, 160);
    const Rect& p = b.panel;
    const int L = p.left, T = p.top, B = p.bottom;
    setColor(shapeColor, 0, 0.2f, 0.6f, 0.8f);
    const int columns[4][2] = {{L + 16, L + 340}, {L + 345, L + 430}, {L + 435, L + 520}, {L + 525, L + 605}};
    for (const auto& c : columns) drawRect(c[0], T + 36, c[1], T + 60, 1);
    setTextColor(1, 1, 1, 1);
    drawText(L + 24, T + 40, line(kMissionColumnLine));
    for (int k = 1; k < 4; ++k) drawTextCentered(columns[k][0], T + 40, columns[k][1], line(kMissionColumnLine + k));
    drawText(L + 240, B - 158, line(kBriefingLine));

    const MissionTable& t = missionTable;
    // A row is a screen position and m the mission shown there, listTop rows further on. With the
    // panel top at 20 the eight rows start at y 92 to 274, above the divider at 300.
    for (int i = 0; i < t.missionCount && i < kMissionRows; ++i) {
        const int m = b.listTop + i;
        if (m >= t.missionCount) break;
        const MissionRecord& r = t.records[m];
        const int y = T + 72 + 26 * i;
        if (m == b.selected)
            bright();
        else
            dim();
        drawText(L + 24, y, r.title);
        drawTextCentered(columns[1][0], y, columns[1][1], r.label);
        char number[16];
        std::snprintf(number, sizeof number, "%d", r.number);
        drawTextCentered(columns[2][0], y, columns[2][1], number);
        // The sum is made in long long because statusLine comes straight from the file: a value
        // near the int limit would overflow in int, while here it lands outside the table and
        // shows as empty.
        drawTextCentered(columns[3][0], y, columns[3][1], line(static_cast<long long>(kFirstStatusLine) + r.statusLine));
    }
    // An empty table still has selected at 0, so the range test keeps record 0 from being drawn
    // then.
    if (b.selected >= 0 && b.selected < t.missionCount) {
        // The clip edge stays in force for later text, so it is put back to 640 once the summary
        // is drawn.
        setTextClipRight(p.right - 56);
        bright();
        drawText(L + 240, B - 140, t.records[b.selected].summary);
        setTextClipRight(640);
    }
    const int hover = missionListButtonAt(menuCursorX, menuCursorY);
    for (int j = 0; j < 2; ++j)
        labelButton(b.listRects[kMissionRows + j], kFirstListButtonLine + j, hover == kMissionRows + j, true, B - 56);
}

void drawBriefingText() {
    const Rect& p = b.panel;
    setTextClipRight(kTextClipRight);
    setTextClipBottom(kTextClipBottom);
    textClipped = 0;
    drawText(p.left + kTextLeft, p.top + kTextTop, b.typedText);
    setTextClipRight(640);
    setTextClipBottom(480);
    // Only the first clipped draw sets the next start, as later frames draw the full page again.
    // With pageStart 100, 60 bytes typed and a last step of 2, the next page starts at 158.
    if (textClipped && !b.pageFull) {
        // The character that ran onto the third line was not drawn: the next page begins with it.
        b.pageFull = 1;
        b.nextPageStart = b.pageStart + b.typedCount - b.lastStep;
    }
    textClipped = 0;
    if (b.textEnded || b.pageFull) return;
    setColor(shapeColor, 0, 1, 1, 1);
    // The solid caret block begins at textEndX, and the half-transparent one covers the 8 pixels
    // before it.
    drawRect(textEndX, textEndY - 1, textEndX + kCaretWidth, textEndY + kLineHeight, 1);
    setColor(shapeColor, 0, 1, 1, 0.5f);
    drawRect(textEndX - kCaretWidth, textEndY - 1, textEndX, textEndY + kLineHeight, 1);
}

// The text is drawn before the buttons because it may set pageFull, which enables the third button
// in the same frame. The fourth needs a page on the stack.
void drawMissionTextPage() {
    pageFrame(kBriefingLine, 64);
    bright();
    drawBriefingText();
    const int hover = missionTextButtonAt(menuCursorX, menuCursorY);
    const bool enabled[4] = {true, true, b.pageFull != 0, b.pageDepth > 0};
    for (int k = 0; k < 4; ++k)
        labelButton(b.textRects[k], kFirstTextButtonLine + k, hover == k, enabled[k], b.panel.bottom - 40);
}
