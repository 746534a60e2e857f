// The arena lobby's player and create panels and their dialogs, drawn in 2D over the backdrop.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "screens/ArenaLobby.h"
#include "screens/CustomMapList.h"
#include "screens/MenuButton.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/ShortLabels.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr int kPlayerTitleLine = 131, kNameLabelLine = 132, kHangarLabelLine = 134, kSaveLine = 135,
              kPlayerCancelLine = 136, kDefaultLine = 137;
constexpr int kCreateTitleLine = 156, kFirstCreateLabel = 157, kLanLine = 165, kInternetLine = 166,
              kCancelLine = 168, kFirstTypeNameLine = 471, kCustomMapListLine = 501;
constexpr int kLanFailedLines[2] = {168, 169};
constexpr int kUpdateLines[2] = {3, 4};
constexpr int kOkLine = 115, kDialogCancelLine = 116;
constexpr LabelColour kHighlighted{0, 1, 1, 1}, kIdle{0.3f, 0.7f, 0.7f, 1};

ArenaLobbyState& a = arenaLobby;

const char* line(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

// All four edges count as inside, so neighbours must not share an edge: the first player row ends
// at 220 and the next starts at 221.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
bool hovered(const Rect& r) { return inside(r, menuCursorX, menuCursorY); }

// The four panel and dialog functions below each start with this, so that none relies on the
// matrix left by the backdrop or an earlier drawing.
void begin2D() {
    setProjection(2);
    glLoadIdentity();
}

void panelImage(const Rect& p, float alpha) {
    glColor4f(1, 1, 1, alpha);
    drawImage(p.left, p.top, p.right, p.bottom, panelTexture);
}

// A hovered value: a dark shadow, then yellow one pixel up and left.
void hoverText(int x, int y, const char* text) {
    setTextColor(0, 0, 0, 1);
    drawText(x, y, text);
    setTextColor(1, 0.8f, 0, 1);
    drawText(x - 1, y - 1, text);
}

void button(const Rect& r, bool lit, float idleAlpha, int label) {
    drawLabelButton(r, lit, {1, 1, 1, lit ? 1.0f : idleAlpha}, lit ? kHighlighted : kIdle, r.top + 8, line(label));
}

// The password has no terminator when full, hence the bounded length. The cleared buffer supplies
// the end: eight characters give eight stars and a zero. size must stay below 16, and a second
// call overwrites the first result.
const char* stars(const char* password, int size) {
    static char text[16];
    const int n = static_cast<int>(strnlen(password, static_cast<size_t>(size)));
    std::memset(text, 0, sizeof text);
    std::memset(text, '*', static_cast<size_t>(n));
    return text;
}

const char* mapText(int map) { return map >= 0 && map < mapCount ? mapInfo[map].description : ""; }
const char* typeName(int type) { return type >= 0 && type <= 14 ? line(kFirstTypeNameLine + type) : ""; }

// The two buttons of the update and LAN-failure dialogs.
void dialogButtons() {
    // One pair of rectangles serves both dialogs, which works because both fill the same box, from
    // 100, 180 to 540, 320.
    const Rect& ok = a.createRects[CREATE_DIALOG_OK];
    const Rect& cancel = a.createRects[CREATE_DIALOG_CANCEL];
    button(ok, hovered(ok), 0.4f, kOkLine);
    button(cancel, hovered(cancel), 0.4f, kDialogCancelLine);
}
}  // namespace

void drawPlayerPanel() {
    begin2D();
    const Rect& p = a.playerPanel;
    panelImage(p, 1);
    setColor(shapeColor, 0, 1, 1, 1);
    drawRect(132, 148, 508, 368, 0);
    setTextColor(kHighlighted.r, kHighlighted.g, kHighlighted.b, 1);
    drawTextMedium(180, 116, line(kPlayerTitleLine));
    drawText(164, 200, line(kNameLabelLine));
    drawText(164, 250, line(kHangarLabelLine));
    // editPlayerName opens the entry at the same 294, 200, so the draft name is left out
    // meanwhile, and the hover colours of both rows go with it.
    if (!a.nameFieldOpen) {
        setTextColor(1, 1, 1, 1);
        drawText(294, 200, a.playerDraft.name);
        if (hovered(a.playerRects[PLAYER_NAME_ROW])) hoverText(294, 200, a.playerDraft.name);
        if (hovered(a.playerRects[PLAYER_HANGAR_ROW])) hoverText(164, 250, line(kHangarLabelLine));
    }
    // Follows the enum from PLAYER_SAVE on, as the loop subtracts that value: PLAYER_CANCEL, 4,
    // takes labels[1].
    const int labels[3] = {kSaveLine, kPlayerCancelLine, kDefaultLine};
    for (int b = PLAYER_SAVE; b <= PLAYER_DEFAULT; ++b) {
        const Rect& r = a.playerRects[b];
        button(r, !a.nameFieldOpen && hovered(r), 0.4f, labels[b - PLAYER_SAVE]);
    }
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}

void drawCreatePanel() {
    begin2D();
    const RoomDraft& d = a.roomDraft;
    const Rect& p = a.createPanel;
    panelImage(p, 1);
    setTextColor(kHighlighted.r, kHighlighted.g, kHighlighted.b, 1);
    drawTextMedium(120, 46, line(kCreateTitleLine));
    // Row k sits at 80 + 34 * k, so the time limit, k 7, lands on 318. The boxes and values below
    // and createRects have their positions written out, so moving a row means changing those as
    // well.
    for (int k = 0; k < 8; ++k) drawText(104, 80 + 34 * k, line(kFirstCreateLabel + k));

    static const int boxes[8][4] = {{199, 77, 463, 99},   {199, 111, 279, 133}, {199, 139, 439, 175},
                                    {199, 179, 279, 201}, {199, 213, 279, 235}, {199, 247, 439, 269},
                                    {199, 281, 279, 303}, {199, 315, 279, 337}};
    for (const auto& b : boxes) {
        setColor(shapeColor, 0, 0, 0, 0.35f);
        drawRect(b[0], b[1], b[2], b[3], 1);
        setColor(shapeColor, 0, 1, 1, 0.5f);
        drawRect(b[0], b[1], b[2], b[3], 0);
    }

    const bool fieldOpen = a.titleFieldOpen || a.passwordFieldOpen || a.fragFieldOpen || a.timeFieldOpen;
    // This one flag turns off the hover effects of rows, buttons and arrows and dims the map list
    // button while a field, a dialog or the map list is open.
    const bool anythingOpen = fieldOpen || a.lanFailedDialogOpen || a.updateDialogOpen || customMapListOpen;
    const char* customFlag = d.customize ? onLabels[0] : offLabels[0];

    // A null text marks a number, which the loop fills in. shown is false while that row's entry
    // field is open, since the entry stands in the same place.
    struct Value {
        int field, y;
        const char* text;
        bool shown, hoverable;
    };
    const Value values[] = {
        {CREATE_TITLE, 80, d.title, !a.titleFieldOpen, true},
        {CREATE_PASSWORD, 114, stars(d.password, sizeof d.password), !a.passwordFieldOpen, true},
        {CREATE_MAP, d.customize ? 148 : 141, d.customize ? "CUSTOM" : mapText(d.map), true, !d.customize},
        {CREATE_MAX_PLAYERS, 182, nullptr, true, true},
        {CREATE_CUSTOM_MAPS, 216, customFlag, true, true},
        {CREATE_GAME_TYPE, 250, typeName(d.gameType), true, !d.customize},
        {CREATE_FRAG_LIMIT, 284, nullptr, !a.fragFieldOpen, true},
        {CREATE_TIME_LIMIT, 318, nullptr, !a.timeFieldOpen, true},
    };
    char numbers[3][16];
    std::snprintf(numbers[0], sizeof numbers[0], "%d", d.maxPlayers);
    std::snprintf(numbers[1], sizeof numbers[1], "%d", d.fragLimit);
    std::snprintf(numbers[2], sizeof numbers[2], "%d", d.timeLimit);
    for (const Value& v : values) {
        if (!v.shown) continue;
        // The time limit is the fallback, so a further row with a null text would show it unless
        // it gets its own case here.
        const char* text = v.text ? v.text
                           : v.field == CREATE_MAX_PLAYERS ? numbers[0]
                           : v.field == CREATE_FRAG_LIMIT  ? numbers[1]
                                                           : numbers[2];
        setTextColor(1, 1, 1, 1);
        drawText(204, v.y, text);
        if (!anythingOpen && v.hoverable && hovered(a.createRects[v.field])) hoverText(204, v.y, text);
    }

    // No button has the value -1, as the enum starts at 0, so nothing lights up while something is
    // open.
    const int hover = anythingOpen ? -1 : createButtonAt(menuCursorX, menuCursorY);
    const auto wide = [&](int field, int label, float litAlpha) {
        const Rect& r = a.createRects[field];
        const bool lit = hover == field;
        drawLabelButton(r, lit, {1, 1, 1, lit ? litAlpha : 0.4f}, lit ? kHighlighted : kIdle, r.top + 8, line(label));
    };
    wide(CREATE_LAN, kLanLine, 0.9f);
    wide(CREATE_INTERNET, kInternetLine, 0.9f);
    wide(CREATE_CANCEL, kCancelLine, 1.0f);

    if (d.customize) {
        setColor(shapeColor, 0, 0, 0, 0.35f);
        drawRect(450, 110, 578, 238, 1);
        setTextColor(1, 1, 0, 1);
        drawTextMediumCentered(450, 166, 578, "CUSTOM");
    } else {
        glColor4f(1, 1, 1, 1);
        drawImage(450, 110, 578, 238, a.previewTexture);
    }
    setColor(shapeColor, 1, 1, 0, 1);
    drawRect(450, 110, 578, 238, 0);

    const Rect& previous = a.createRects[CREATE_PREVIOUS_MAP];
    const Rect& next = a.createRects[CREATE_NEXT_MAP];
    // The arrow calls are given no texture, so it is bound once for both, and texturing goes off
    // again before the frame corners.
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawLeftArrowButton(previous.left, previous.top, previous.right, previous.bottom, hover == CREATE_PREVIOUS_MAP);
    drawRightArrowButton(next.left, next.top, next.right, next.bottom, hover == CREATE_NEXT_MAP);
    glDisable(GL_TEXTURE_2D);

    // Lit here means that the custom map list can be opened, not that the cursor is over the
    // button, so the hover result is not used.
    const bool listOn = d.customize && !anythingOpen;
    const Rect& list = a.createRects[CREATE_MAP_LIST];
    drawLabelButton(list, listOn, {1, 1, 1, listOn ? 1.0f : 0.4f}, listOn ? LabelColour{1, 1, 1, 1} : kIdle,
                    list.top + 8, line(kCustomMapListLine));
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}

void drawLanFailedDialog() {
    begin2D();
    const Rect& r = a.dialog;
    glColor4f(0.7f, 0, 1, 1);
    drawImageFlipped(r.left, r.top, r.right, r.bottom, panelTexture);
    setTextColor(1, 1, 1, 1);
    drawTextMediumCentered(r.left, 200, r.right, line(kLanFailedLines[0]));
    drawTextMediumCentered(r.left, 220, r.right, line(kLanFailedLines[1]));
    dialogButtons();
    drawFrameCornerTopRight(r.left, r.top, r.right, r.bottom);
}

void drawUpdateDialog() {
    begin2D();
    setColor(shapeColor, 0.1f, 0.1f, 0.1f, 0.35f);
    // The veil over all 640 x 480 comes first, so the box and its texts are not dimmed by it. The
    // panel must already be drawn for the veil to cover it.
    drawRect(0, 0, 640, 480, 1);
    setColor(shapeColor, 0.1f, 0.1f, 0.1f, 0.8f);
    // The same box as a.dialog, but written out: a change in layOut has to be repeated here and in
    // the outline, which runs four pixels inside.
    drawRect(100, 180, 540, 320, 1);
    setColor(shapeColor, 0, 1, 1, 1);
    drawRect(104, 184, 536, 316, 0);
    setTextColor(1, 1, 1, 1);
    drawTextMediumCentered(100, 200, 540, line(kUpdateLines[0]));
    drawTextMediumCentered(100, 220, 540, line(kUpdateLines[1]));
    dialogButtons();
}
