// The stage select's page and its new-stage note.
#include <cstdio>
#include <string>

#include "engine/GL.h"
#include "screens/MenuButton.h"
#include "screens/StageSelect.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/SkirmishInfo.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr int kStageLine = 551, kTypeLine = 552, kFragLine = 553, kTimeLine = 554;
constexpr int kFirstTypeNameLine = 471, kFragsLine = 454, kNoFragLimitLine = 453, kMinutesLine = 452,
              kNoTimeLimitLine = 451;
constexpr int kEnemiesLine = 558, kAlliesLine = 559, kSelectLine = 560, kBackLine = 561, kNewStageLine = 562;
constexpr int kPortrait = 48, kPortraitStep = 64;
// Portraits sit in a 3 by 3 grid with a step of 86 texels, of which 85 are sampled, which keeps
// the neighbouring cell out of the picture.
constexpr float kCell = 86.0f, kCellTexels = 85.0f, kSheet = 256.0f;

StageSelectState& s = stageSelect;

// An index outside the table gives an empty text, so a bad line number draws as a blank.
const char* line(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

const char* mapName(int map) { return map >= 0 && map < mapCount ? mapInfo[map].name : ""; }

// A stage without a row reads as 0, which limitLine shows as no limit.
int rowValue(int field) {
    return s.shownStage >= 0 && s.shownStage < skirmishCount ? skirmishRows[s.shownStage].value[field] : 0;
}

constexpr LabelColour kHighlighted{0, 1, 1, 1}, kIdle{0, 0.6f, 0.6f, 1};
void highlighted() { setTextColor(kHighlighted.r, kHighlighted.g, kHighlighted.b, kHighlighted.a); }

void preview() {
    // The name is built and looked up only after the stage changed or the screen was entered;
    // other frames reuse the texture id.
    if (s.reloadPreview) {
        const std::string name = std::string("stage/") + mapName(s.shownStage) + "/" + mapName(s.shownStage);
        s.previewTexture = interfaceTextureIdBy(name.c_str());
        s.reloadPreview = 0;
    }
    glColor4f(1, 1, 1, 1);
    drawImage(256, 42, 384, 170, s.previewTexture);
    setColor(shapeColor, 1, 1, 0, 1);
    drawRect(256, 42, 384, 170, 0);
}

void arrows(bool lit) {
    // Unlit, the hover is -1, which matches no button, so nothing lights up under the note.
    const int hover = lit ? stageSelectButtonAt(menuCursorX, menuCursorY) : -1;
    const Rect& p = s.buttons[STAGE_PREVIOUS];
    const Rect& n = s.buttons[STAGE_NEXT];
    // The same condition as canGoOn in StageSelect.cpp, so the arrow lights only when a click
    // would move on. Keep the two in step.
    const bool nextOpen = s.shownStage < skirmishProgressNow() && s.shownStage < lastShownStage();
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawLeftArrowButton(p.left, p.top, p.right, p.bottom, hover == STAGE_PREVIOUS && s.shownStage > 0 ? 1 : 0);
    drawRightArrowButton(n.left, n.top, n.right, n.bottom, hover == STAGE_NEXT && nextOpen ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
}

// "label : value unit", or "label : none" for a limit of 0.
void limitLine(int y, int label, int value, int unitLine, int noneLine) {
    char text[300];
    if (value)
        std::snprintf(text, sizeof text, "%s : %d%s", line(label), value, line(unitLine));
    else
        std::snprintf(text, sizeof text, "%s : %s", line(label), line(noneLine));
    drawTextMedium(236, y, text);
}

void rules() {
    char text[300];
    setTextColor(1, 1, 1, 1);
    std::snprintf(text, sizeof text, "%s : %s", line(kTypeLine), line(kFirstTypeNameLine + rowValue(SKIRMISH_GAME_TYPE)));
    drawTextMedium(236, 180, text);
    limitLine(198, kFragLine, rowValue(SKIRMISH_FRAG_LIMIT), kFragsLine, kNoFragLimitLine);
    limitLine(216, kTimeLine, rowValue(SKIRMISH_TIME_LIMIT), kMinutesLine, kNoTimeLimitLine);
}

// One side's portraits in a row centred on the panel, outlined in the side's colour; an index
// that names no character shows "???".
void lineUp(bool red, int top) {
    const int n = skirmishListCount(s.shownStage, red);
    // Each portrait takes a 64-pixel step, so half a row is 32 per character: 3 characters start
    // at 230, 294 and 358, and the full 8 run from 70 to 566, inside the panel.
    const int first = 326 - 32 * n;
    for (int i = 0; i < n; ++i) {
        const int x = first + kPortraitStep * i;
        const int v = skirmishCharacter(s.shownStage, red, i);
        // Only 0 to 8 have a cell in the grid.
        if (v >= 0 && v <= 8) {
            // The remainder gives the column and the quotient the row: character 5 is column 2,
            // row 1, so its cell starts at texel (172, 86).
            const float u0 = kCell * static_cast<float>(v % 3) / kSheet, v0 = kCell * static_cast<float>(v / 3) / kSheet;
            const float u1 = u0 + kCellTexels / kSheet, v1 = v0 + kCellTexels / kSheet;
            glEnable(GL_TEXTURE_2D);
            bindTextureId(characterTexture);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            glTexCoord2f(u0, v0);
            vertex2D(x, top);
            glTexCoord2f(u1, v0);
            vertex2D(x + kPortrait, top);
            glTexCoord2f(u1, v1);
            vertex2D(x + kPortrait, top + kPortrait);
            glTexCoord2f(u0, v1);
            vertex2D(x, top + kPortrait);
            glEnd();
            // Texturing goes off again before the text and outlines that follow.
            glDisable(GL_TEXTURE_2D);
        } else {
            setTextColor(1, 1, 1, 1);
            drawTextCentered(x, top + 16, x + kPortrait, "???");
        }
    }
    if (red)
        setColor(shapeColor, 1, 0.1f, 0.1f, 1);
    else
        setColor(shapeColor, 0.1f, 0.1f, 1, 1);
    for (int i = 0; i < n; ++i) {
        const int x = first + kPortraitStep * i;
        drawRect(x, top, x + kPortrait, top + kPortrait, 0);
    }
}

void buttons(bool lit) {
    const int hover = lit ? stageSelectButtonAt(menuCursorX, menuCursorY) : -1;
    const int labels[2] = {kSelectLine, kBackLine};
    // Select and back are 0 and 1, so b indexes both the rectangles and the two labels.
    for (int b = STAGE_SELECT; b <= STAGE_BACK; ++b) {
        const bool on = hover == b;
        // Hovering raises the button from 0.4 to full opacity and brightens its label.
        drawLabelButton(s.buttons[b], on, {1, 1, 1, on ? 1.0f : 0.4f}, on ? kHighlighted : kIdle, 420, line(labels[b]));
    }
}

void page(bool lit) {
    setProjection(2);
    glLoadIdentity();
    const Rect& p = s.panel;
    glColor4f(1, 1, 1, 1);
    drawImage(p.left, p.top, p.right, p.bottom, panelTexture);
    char title[320];
    // Stages count from 0 but are shown from 1, so stage 0 starts with "1ST ". The ordinal is
    // given the raw stage, not the shown number.
    std::snprintf(title, sizeof title, "%d%s%s  [ %s ]", s.shownStage + 1, stageOrdinal(s.shownStage), line(kStageLine),
                  mapName(s.shownStage));
    highlighted();
    drawTextMediumCentered(p.left, 18, p.right, title);
    preview();
    arrows(lit);
    rules();
    // The enemies' heading is left out when that side is empty; the allies' heading is drawn in
    // either case.
    if (skirmishListCount(s.shownStage, true) > 0) {
        setTextColor(1, 1, 1, 1);
        drawTextMediumCentered(p.left, 252, p.right, line(kEnemiesLine));
        lineUp(true, 270);
    }
    setTextColor(1, 1, 1, 1);
    drawTextMediumCentered(p.left, 332, p.right, line(kAlliesLine));
    lineUp(false, 350);
    buttons(lit);
    // Drawn last, so the corners lie over the panel picture and its contents.
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}
}  // namespace

void drawStageSelectPanel() { page(true); }

void drawNewStageNotice() {
    // The page stays visible behind the note but unlit, matching the mouse handler, where a click
    // only dismisses the note.
    page(false);
    setColor(shapeColor, 0, 0, 0, 0.5f);
    // Drawn after the page and before the note's box, so it darkens the page but not the note.
    drawRect(0, 0, 640, 480, 1);
    setColor(shapeColor, 0.2f, 0.2f, 0.7f, 0.7f);
    drawRect(60, 200, 580, 290, 1);
    setColor(shapeColor, 0, 1, 1, 1);
    drawRect(65, 205, 575, 285, 0);
    setTextColor(1, 1, 0, 1);
    drawTextMediumCentered(70, 220, 570, line(kNewStageLine));
    drawTextMediumCentered(70, 245, 570, line(0));
}
