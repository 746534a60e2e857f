// The pilot screen's panels: the pilot list with the pilot info, the name dialog and its
// notice, the two confirmations and the character choice.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/GL.h"
#include "hangar/ProfileScreen.h"
#include "hangar/ProfileScreenLayout.h"
#include "hangar/UserProfileStore.h"
#include "shell/CharacterProfiles.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr const char* kVersionLabel = "Qorv v1.03";
// The small label is right-aligned by hand from these: each character counts as 6 pixels, so the
// ten characters of the label start at 630 - 60 = 570, with their top at 470 - 8 = 462.
constexpr int kSmallCharWidth = 6, kVersionRight = 630, kVersionBottom = 470, kSmallHeight = 8;
constexpr float kPictureTexels = 85.0f, kPictureCell = 86.0f, kSheetSize = 256.0f;
constexpr int kGlowMargin = 5;
constexpr int kMaxGrowStep = 8;

// Writable, unlike the store below: drawing also advances the bars, the glow and the growing
// picture kept in this state.
ProfileScreenState& s = profileScreen;
const UserProfileStore& store = userProfileStore;

// An index outside the table gives an empty string, so a bad text index from a character profile
// cannot read past the table.
const char* line(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

void panelBackground(const Rect& r, bool upsideDown, float brightness) {
    glColor4f(brightness, brightness, brightness, 1);
    if (upsideDown)
        drawImageFlipped(r.left, r.top, r.right, r.bottom, panelTexture);
    else
        drawImage(r.left, r.top, r.right, r.bottom, panelTexture);
}

void outline(const Rect& r, float brightness) {
    setColor(shapeColor, 0, 0.7f * brightness, 0.7f * brightness, 1);
    drawRect(r.left, r.top, r.right, r.bottom, 0);
}

// A sheet button with its label; lit picks the highlighted cell.
void labelButton(const Rect& r, int label, int lit, float brightness) {
    // Texturing is on only for the sheet cell and off again before the label. The other textured
    // helpers here keep the same pairing, so flat shapes drawn next are not textured.
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(brightness, brightness, brightness, 1);
    drawButton(r.left, r.top, r.right, r.bottom, lit);
    glDisable(GL_TEXTURE_2D);
    setTextColor(brightness, brightness, brightness, 1);
    // The label starts 8 pixels above the button's middle: a button from 372 to 404 gets its text
    // at 380.
    drawTextCentered(r.left, (r.top + r.bottom) / 2 - 8, r.right, line(label));
}

bool hovered(const Rect& r) { return rectHolds(r, menuCursorX, menuCursorY); }

// Picture k of the character sheet over a rectangle.
void characterPicture(int k, int x1, int y1, int x2, int y2, float brightness) {
    // The sheet holds three pictures per row, and k has to be 0 to 8. Picture 4 is column 1, row
    // 1, so u and v both run from 86/256 to 171/256; using 85 of the 86 texels leaves a gap to the
    // next picture.
    const float u = kPictureCell * static_cast<float>(k % 3) / kSheetSize;
    const float v = kPictureCell * static_cast<float>(k / 3) / kSheetSize;
    const float size = kPictureTexels / kSheetSize;
    glEnable(GL_TEXTURE_2D);
    bindTextureId(characterTexture);
    glColor4f(brightness, brightness, brightness, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(u, v);
    vertex2D(x1, y1);
    glTexCoord2f(u + size, v);
    vertex2D(x2, y1);
    glTexCoord2f(u + size, v + size);
    vertex2D(x2, y2);
    glTexCoord2f(u, v + size);
    vertex2D(x1, y2);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Where the pilot info of one panel goes.
struct InfoLayout {
    // One rowStep serves labels, values, bonus numbers and bars, which keeps them level. The first
    // four labels belong to the name, second text, description and number, the other nine to the
    // bonuses.
    int labelX, labelTop, rowStep;
    int valueX;
    int bonusX, bonusTop;
    int barX, barTop;
    int textRight;  // the description stops before the portrait or the frame
};
// bonusTop has to equal labelTop plus four steps: 96 + 4 * 20 = 176 here and 92 + 4 * 21 = 176
// below. The text limits 476 and 580 lie just left of the portrait at 480 and the frame edge at
// 584.
constexpr InfoLayout kListInfo{328, 96, 20, 394, 418, 176, 454, 180, 476};
constexpr InfoLayout kCharacterInfo{342, 92, 21, 418, 432, 176, 474, 179, 580};

// Draws in the current GL colour, so the caller sets it first. A shown value of 35 gives 31 pixels
// (31.5 cut down) and a right texture edge of 0.40; from 90 upward that edge stays at 0.95 while
// the length still grows. The texture row is the same at top and bottom, so the colour changes
// only along the bar.
void bonusBar(int x, int y, float shown) {
    float u1 = shown * 0.01f + 0.05f;
    if (u1 > 0.95f) u1 = 0.95f;
    const int length = static_cast<int>(0.9f * shown);
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.05f, 0.1875f);
    vertex2D(x, y);
    glTexCoord2f(u1, 0.1875f);
    vertex2D(x + length, y);
    glTexCoord2f(u1, 0.1875f);
    vertex2D(x + length, y + 5);
    glTexCoord2f(0.05f, 0.1875f);
    vertex2D(x, y + 5);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void pilotInfo(int character, const InfoLayout& at, float brightness) {
    // Each call covers a tenth of the remaining way per frame unit: from 0 toward 50 the bar shows
    // 5, then 9.5. This runs before the character check, so the bars also move when no pilot is
    // selected.
    for (int k = 0; k < kCharacterCount; ++k)
        s.bars.shown[k] += (s.bars.target[k] - s.bars.shown[k]) * frameFactor * 0.1f;
    setTextColor(0, 0.8f * brightness, 0.8f * brightness, 1);
    for (int i = 0; i < kInfoLabelCount; ++i)
        drawText(at.labelX, at.labelTop + at.rowStep * i, line(kFirstInfoLabelLine + i));
    // Without a valid character the labels stay and the values are left blank.
    if (character < 0 || character >= characterProfileCount) return;
    const CharacterProfile& p = characterProfiles[character];
    setTextColor(brightness, brightness, brightness, 1);
    drawText(at.valueX, at.labelTop, p.name);
    drawText(at.valueX, at.labelTop + at.rowStep, p.secondText);
    setTextClipRight(at.textRight);
    // One line of it: a second would start below this.
    const int descriptionY = at.labelTop + 2 * at.rowStep;
    setTextClipBottom(descriptionY + 1);
    drawText(at.valueX, descriptionY, line(kCharacterTextBaseLine + p.textIndex));
    // The clip limits outlast the call that needed them, so they go back to the full 640 x 480
    // screen before the number and the bonuses, which lie below the description's limit.
    setTextClipRight(640);
    setTextClipBottom(480);
    textClipped = 0;
    drawText(at.valueX, at.labelTop + 3 * at.rowStep, std::to_string(p.number).c_str());
    for (int k = 0; k < kCharacterCount; ++k) {
        const std::string number = std::to_string(p.bonus[k]);
        // Numbers are right-aligned to three characters of 8 pixels: "5" moves 16 to the right,
        // "50" moves 8 and "100" stays.
        const int shift = number.size() < 3 ? 8 * (3 - static_cast<int>(number.size())) : 0;
        drawText(at.bonusX + shift, at.bonusTop + at.rowStep * k, (number + "%").c_str());
        glColor4f(brightness, brightness, brightness, 1);
        // The bar takes the eased value while the number beside it is exact at once, so the two
        // differ until the bar has caught up.
        bonusBar(at.barX, at.barTop + at.rowStep * k, s.bars.shown[k]);
    }
}

// The list button a dialog was opened by, drawn pressed while the dialog is up.
int openingButton() {
    // The results are indexes into kListButtons. The list itself and the character choice give -1,
    // which matches no button.
    switch (s.dialog) {
        case PROFILE_NAME:
            return 0;
        case PROFILE_DELETE:
            return 1;
        case PROFILE_LOAD:
            return 2;
        case PROFILE_QUIT:
            return 3;
        default:
            return -1;
    }
}

void arrow(const Rect& r, bool up, bool lit, float brightness) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(brightness, brightness, brightness, 1);
    if (up)
        drawUpArrowButton(r.left, r.top, r.right, r.bottom, lit);
    else
        drawDownArrowButton(r.left, r.top, r.right, r.bottom, lit);
    glDisable(GL_TEXTURE_2D);
}

// A dialog's panel on the flat projection, its ornament and the title colour set.
void dialogPanel(const Rect& r, bool upsideDown) {
    setProjection(2);
    glLoadIdentity();
    panelBackground(r, upsideDown, 1.0f);
    if (upsideDown)
        drawFrameCornerTopRight(r.left, r.top, r.right, r.bottom);
    else
        drawFrameCorners(r.left, r.top, r.right, r.bottom);
    setTextColor(0, 1, 1, 1);
}

// A dimmed accept button also loses its highlight, but this is only its look: the mouse handler
// makes its own check of the text.
void dialogButtons(const Rect (&buttons)[2], bool acceptDim) {
    labelButton(buttons[0], kOkLine, hovered(buttons[0]) && !acceptDim, acceptDim ? 0.5f : 1.0f);
    labelButton(buttons[1], kCancelLine, hovered(buttons[1]), 1.0f);
}
}  // namespace

void drawPilotListPanel() {
    const bool open = s.dialog == PROFILE_LIST;
    // Behind a dialog the panel is drawn at half brightness and its buttons and arrows ignore the
    // cursor.
    const float dim = open ? 1.0f : 0.5f;
    setProjection(2);
    glLoadIdentity();
    panelBackground(kListPanel, false, dim);
    drawFrameCorners(kListPanel.left, kListPanel.top, kListPanel.right, kListPanel.bottom);
    setTextColor(0, dim, dim, 1);
    drawTextMedium(kListTitle.x, kListTitle.y, line(kListTitleLine));
    outline(kListFrame, dim);
    outline(kInfoFrame, dim);

    for (int i = 0; i < kPilotRows; ++i) {
        // Rows are screen positions, entries are list positions: with a scroll top of 5 and 9
        // pilots, rows 0 to 3 show entries 5 to 8 and the loop stops at row 4.
        const int entry = store.listScrollTop + i;
        if (entry < 0 || entry >= store.pilotCount) break;
        const bool selected = entry == store.selectedPilot;
        // The selected pilot stays brighter than the rest in both states, 1.0 against 0.5 with the
        // list open and 0.5 against 0.3 behind a dialog.
        const float c = open ? (selected ? 1.0f : 0.5f) : (selected ? 0.5f : 0.3f);
        setTextColor(0, c, c, 1);
        drawText(kRowTextX, kRowTextTop + kRowHeight * i, store.pilotList[entry].name);
    }

    arrow(kUpArrow, true, open && hovered(kUpArrow), dim);
    arrow(kDownArrow, false, open && hovered(kDownArrow), dim);
    const int pressed = openingButton();
    for (int i = 0; i < kListButtonCount; ++i) {
        // With a dialog up, the highlight means the button that opened it and no longer follows
        // the cursor.
        const bool lit = open ? hovered(kListButtons[i]) : i == pressed;
        labelButton(kListButtons[i], kFirstListButtonLine + i, lit, open || i == pressed ? 1.0f : 0.5f);
    }

    const int character = selectedCharacter();
    if (character >= 0) {
        characterPicture(character, kPortrait.left, kPortrait.top, kPortrait.right, kPortrait.bottom, dim);
        outline(kPortrait, dim);
    }
    pilotInfo(character, kListInfo, dim);

    setTextColor(0, 0.6f, 0.6f, 1);
    const int width = kSmallCharWidth * static_cast<int>(std::strlen(kVersionLabel));
    drawTextSmall(kVersionRight - width, kVersionBottom - kSmallHeight, kVersionLabel);
}

void drawDialogOpening() {
    // Delete and quit share the confirmation area, so every state other than the character and
    // name dialogs falls through to it.
    const Rect& r = s.dialog == PROFILE_CHARACTER ? kCharacterDialog
                    : s.dialog == PROFILE_NAME    ? kNameDialog
                                                  : kConfirmDialog;
    drawPanelOpening(r.left, r.top, r.right, r.bottom);
}

void drawNameDialog() {
    dialogPanel(kNameDialog, true);
    drawTextMedium(kNameTitle.x, kNameTitle.y, line(kNameTitleLine));
    setColor(shapeColor, 0, 0, 0.2f, 0.8f);
    drawRect(kNameBar.left, kNameBar.top, kNameBar.right, kNameBar.bottom, 1);
    outline(kNameBar, 1.0f);
    // Only a wholly empty buffer dims the accept button; a name of blanks leaves it bright and is
    // refused on the click.
    dialogButtons(kNameButtons, editBuffer[0] == 0);
}

void drawNameTakenNotice() {
    // Covers the same rectangle as the name dialog it stands in for, but with yellow text, a
    // single button and no corner ornament.
    setProjection(2);
    glLoadIdentity();
    panelBackground(kNameDialog, true, 1.0f);
    setTextColor(1, 1, 0, 1);
    drawTextMediumCentered(kNameDialog.left, kNameTakenTextY, kNameDialog.right, line(kNameTakenLine));
    labelButton(kNameTakenButton, kOkLine, hovered(kNameTakenButton), 1.0f);
}

void drawConfirmDialog(int questionLine) {
    dialogPanel(kConfirmDialog, true);
    drawTextMediumCentered(kConfirmDialog.left, kConfirmQuestionY, kConfirmDialog.right, line(questionLine));
    dialogButtons(kConfirmButtons, false);
}

void drawCharacterDialog() {
    dialogPanel(kCharacterDialog, false);
    drawTextMedium(kCharacterTitle.x, kCharacterTitle.y, line(kCharacterTitleLine));
    setColor(shapeColor, 0, 1, 1, 1);
    drawLine(kCharacterRuleLeft, kCharacterRuleY, kCharacterRuleRight, kCharacterRuleY);

    for (int k = 0; k < kCharacterCount; ++k) {
        // Cells run left to right, then down: picture 5 lies at 62 + 2 * 86 = 234 across and 96 +
        // 86 = 182 down. characterButtonAt uses the same formula, so the two have to change
        // together.
        const int left = kPictureLeft + kPictureStep * (k % 3), top = kPictureTop + kPictureStep * (k / 3);
        characterPicture(k, left, top, left + kPictureSize, top + kPictureSize, k == s.chosenCharacter ? 1.0f : 0.6f);
    }
    // The chosen picture grows out of its cell under a pulsing glow.
    s.bars.growTimer += frameFactor;
    // Adds at most one pixel per frame and drops the remainder of the timer. At one frame unit per
    // frame that is a pixel every second frame, so the full 8 take 16 frames.
    if (s.bars.growTimer > 1.0f) {
        s.bars.growTimer = 0.0f;
        if (s.bars.growStep < kMaxGrowStep) ++s.bars.growStep;
    }
    s.bars.pulse += static_cast<float>(s.bars.pulseDirection) * frameFactor;
    // The direction turns only at the ends. A zeroed state starts by itself too, since a pulse of
    // 0 is below 2 and sets the direction to 1.
    if (s.bars.pulse <= 2.0f) s.bars.pulseDirection = 1;
    if (s.bars.pulse >= 38.0f) s.bars.pulseDirection = -1;
    const int c = s.chosenCharacter;
    // The chosen picture is drawn again after the whole grid, because it reaches over its
    // neighbours and they would otherwise cover its edges.
    if (c >= 0 && c < kCharacterCount) {
        const int left = kPictureLeft + kPictureStep * (c % 3), top = kPictureTop + kPictureStep * (c / 3);
        const int grow = s.bars.growStep, glow = grow + kGlowMargin;
        // The glow's opacity runs against the pulse, from 0.95 at 2 down to 0.05 at 38. It is
        // drawn before the picture, so only its 5 pixel margin shows.
        setColor(shapeColor, 0, 1, 1, 1.0f - s.bars.pulse * 0.025f);
        drawRect(left - glow, top - glow, left + kPictureSize + glow, top + kPictureSize + glow, 1);
        characterPicture(c, left - grow, top - grow, left + kPictureSize + grow, top + kPictureSize + grow, 1.0f);
    }

    outline(kCharacterInfoFrame, 1.0f);
    // Shows the character being chosen, not the selected pilot's as the list does.
    pilotInfo(c, kCharacterInfo, 1.0f);
    dialogButtons(kCharacterButtons, false);
}
