// The online lobby's login, new-account and character pages, the newer-version prompt, the
// launch fade and the level badges.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobbyDrawKit.h"
#include "screens/StartFade.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/PanelOpening.h"
#include "shell/TextEntry.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace lobbydraw {

// A line number outside the table gives an empty text instead of a read beyond the array.
const char* line(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

// The edges count as inside, as in the hit tests, so a button lights up exactly where it can be
// clicked.
bool hovered(const Rect& r) {
    return menuCursorX >= r.left && menuCursorX <= r.right && menuCursorY >= r.top && menuCursorY <= r.bottom;
}

void begin2D() {
    setProjection(2);
    glLoadIdentity();
}

// White keeps the picture untinted by the colour last set.
void panelPicture(const Rect& p, bool flipped) {
    glColor4f(1, 1, 1, 1);
    if (flipped)
        drawImageFlipped(p.left, p.top, p.right, p.bottom, panelTexture);
    else
        drawImage(p.left, p.top, p.right, p.bottom, panelTexture);
}

void colourA() { setTextColor(lobbyColourA.red, lobbyColourA.green, lobbyColourA.blue, lobbyColourA.alpha); }
void colourB() { setTextColor(lobbyColourB.red, lobbyColourB.green, lobbyColourB.blue, lobbyColourB.alpha); }
void shape(float r, float g, float b, float a) { setColor(shapeColor, r, g, b, a); }

void pageTitle(int x, int y, int textLine) {
    colourA();
    drawTextMedium(x, y, line(textLine));
}

// A lit button has full opacity and a label in colour A, an unlit one 0.4 opacity and colour B.
// Texturing is on just for the button image and is switched off again before the label is drawn.
void button(const Rect& r, bool lit, int label, bool wide) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, lit ? 1.0f : 0.4f);
    if (wide)
        drawWideButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
    else
        drawButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
    if (lit)
        colourA();
    else
        colourB();
    drawTextMediumCentered(r.left, r.top + 8, r.right, line(label));
}

// Gives one star per character, at most 63, and stops at size when the field has no closing zero.
// The result lies in one static buffer and lasts until the next call.
const char* stars(const char* text, size_t size) {
    static char masked[64];
    size_t n = strnlen(text, size);
    if (n > sizeof masked - 1) n = sizeof masked - 1;
    std::memset(masked, '*', n);
    masked[n] = '\0';
    return masked;
}

// Makes a terminated copy of a field that may fill its whole array, cut to 63 characters. Two
// static buffers take turns, so two results can be used together; a third call overwrites the
// first.
const char* fieldText(const char* text, size_t size) {
    static char shown[2][64];
    static int next = 0;
    char* out = shown[next];
    next ^= 1;
    size_t n = strnlen(text, size);
    if (n > sizeof shown[0] - 1) n = sizeof shown[0] - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return out;
}

void waitingBox(int x1, int y1, int x2, int y2, int firstLine, int secondLine, int textLeft, int textRight,
                int firstY, int secondY) {
    shape(0.2f, 0.2f, 0.7f, 0.7f);
    drawRect(x1, y1, x2, y2, 1);
    setTextColor(1, 1, 0, 1);
    drawTextMediumCentered(textLeft, firstY, textRight, line(firstLine));
    drawTextMediumCentered(textLeft, secondY, textRight, line(secondLine));
}

// Assumes characters 8 wide: a text of 4 characters ending at 200 starts at 168.
int rightAligned(int right, const char* text) { return right - 8 * static_cast<int>(std::strlen(text)); }

// The flag alone is not enough, since it stays set after the entry has ended until the page takes
// the text. Pages leave out the stored text while this is true, so it does not lie under the one
// being typed.
bool entryOpen(int editingFlag) { return editingFlag && textEntryActive; }

}  // namespace lobbydraw

using namespace lobbydraw;

namespace {
// The button label is the first of three consecutive text lines, 334 to 336, for login, back and
// new account.
constexpr int kLoginTitle = 331, kLoginIdLabel = 332, kLoginPasswordLabel = 333, kLoginButtonLabel = 334;
constexpr int kLoginWaitLines[2] = {49, 50};
constexpr int kPromptLines[2] = {3, 4};
constexpr int kYesLabel = 115, kNoLabel = 116;
// The label number is the first of four, 342 to 345, in field order.
constexpr int kNewAccountTitle = 341, kNewAccountLabel = 342;
constexpr int kCharacterTitle = 351, kCharacterLine = 352, kCharacterOk = 354, kCharacterBack = 355;

// Badge cells: ten 24 x 16 cells a row in the sheet's last two rows; the lock above them.
constexpr float kBadgeWidth = 0.09375f, kBadgeHeight = 0.0625f, kBadgeTop = 0.875f;
// Cells of 24 x 16 with these fractions make the sheet 256 x 256: the lock is 16 wide and covers
// rows 208 to 224, right above the badges.
constexpr float kLockRight = 0.0625f, kLockTop = 0.8125f, kLockBottom = 0.875f;

// Maps the sheet part from (u0, v0) to (u1, v1) onto the rectangle, corner by corner. Texturing is
// switched off at the end, because the plain shapes drawn afterwards would otherwise be textured
// too.
void texturedQuad(int x1, int y1, int x2, int y2, float u0, float v0, float u1, float v1) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(english8Texture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    vertex2D(x1, y1);
    glTexCoord2f(u1, v0);
    vertex2D(x2, y1);
    glTexCoord2f(u1, v1);
    vertex2D(x2, y2);
    glTexCoord2f(u0, v1);
    vertex2D(x1, y2);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void fieldBox(const Rect& r) {
    // The dark half-transparent rectangle goes first, so that the one in colour A stays visible
    // over it.
    shape(0, 0, 0, 0.5f);
    drawRect(r.left, r.top, r.right, r.bottom, 1);
    shape(lobbyColourA.red, lobbyColourA.green, lobbyColourA.blue, lobbyColourA.alpha);
    drawRect(r.left, r.top, r.right, r.bottom, 0);
}
}  // namespace

void drawLevelBadge(int level, int x, int y) {
    // The server's level is outside input: anything outside 1-20 shows as the nearest badge.
    const int n = level < 1 ? 1 : level > 20 ? 20 : level;
    // Level 13 gives n - 1 = 12: column 2, so u is 0.1875, and row 1, so v is 0.9375. Level 10 is
    // still in the first row, at column 9.
    const float u = static_cast<float>((n - 1) % 10) * kBadgeWidth;
    const float v = kBadgeTop + static_cast<float>((n - 1) / 10) * kBadgeHeight;
    texturedQuad(x, y, x + 24, y + 16, u, v, u + kBadgeWidth, v + kBadgeHeight);
}

void drawLockIcon(int x, int y) { texturedQuad(x, y, x + 16, y + 16, 0, kLockTop, kLockRight, kLockBottom); }

// Drawn last by the login and character pages, as the first rectangle veils the whole 640 x 480
// picture beneath the box.
void drawNewVersionPrompt() {
    begin2D();
    shape(0.1f, 0.1f, 0.1f, 0.5f);
    drawRect(0, 0, 640, 480, 1);
    shape(0.1f, 0.1f, 0.1f, 0.8f);
    drawRect(100, 180, 540, 320, 1);
    shape(0, 1, 1, 1);
    drawRect(104, 184, 536, 316, 0);
    setTextColor(1, 1, 1, 1);
    drawTextMediumCentered(100, 200, 540, line(kPromptLines[0]));
    drawTextMediumCentered(100, 220, 540, line(kPromptLines[1]));
    // The hit test's answer is the button's index, and -1 lights neither.
    const int hover = promptButtonAt(menuCursorX, menuCursorY);
    const int labels[2] = {kYesLabel, kNoLabel};
    for (int k = 0; k < PROMPT_CONTROL_COUNT; ++k) {
        const Rect& r = promptRects[k];
        const bool lit = hover == k;
        glEnable(GL_TEXTURE_2D);
        bindTextureId(buttonTexture);
        glColor4f(1, 1, 1, lit ? 1.0f : 0.4f);
        drawButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
        glDisable(GL_TEXTURE_2D);
        if (lit)
            setTextColor(0, 1, 1, 1);
        else
            setTextColor(0.3f, 0.7f, 0.7f, 1);
        // The label height is fixed and not taken from the rectangle, so moving the prompt's
        // buttons in the layout means changing it here as well.
        drawTextMediumCentered(r.left, 268, r.right, line(labels[k]));
    }
}

void drawLoginPage() {
    begin2D();
    const Rect& p = lobbyPanels.login;
    const int L = p.left, T = p.top, R = p.right;
    panelPicture(p);
    pageTitle(L + 64, T + 16, kLoginTitle);
    shape(lobbyColourA.red, lobbyColourA.green, lobbyColourA.blue, lobbyColourA.alpha);
    drawLine(L + 64, T + 36, R - 64, T + 36);
    colourA();
    drawTextMedium(L + 64, T + 88, line(kLoginIdLabel));
    drawTextMedium(L + 64, T + 136, line(kLoginPasswordLabel));
    fieldBox(loginRects[LOGIN_ID]);
    fieldBox(loginRects[LOGIN_PASSWORD]);
    setTextColor(1, 1, 1, 1);
    // The ID is shown as typed, the password below as stars, and each is left out while its own
    // entry is open.
    if (!entryOpen(lobbyEditing.loginId)) drawText(L + 200, T + 88, fieldText(accountForm.name, sizeof accountForm.name));
    if (!entryOpen(lobbyEditing.loginPassword))
        drawText(L + 200, T + 136, stars(accountForm.password, sizeof accountForm.password));
    // During the wait no button lights up, in keeping with loginPageMouse, which ignores clicks
    // then.
    const bool waiting = ladderAccountState.loginWaiting != 0;
    for (int k = 0; k < 3; ++k) {
        // Relies on the login, back and new-account controls following each other in LoginControl,
        // in the order of their label lines.
        const Rect& r = loginRects[LOGIN_BUTTON + k];
        button(r, !waiting && hovered(r), kLoginButtonLabel + k);
    }
    // Comes after fields and buttons, so the box covers them.
    if (waiting) waitingBox(100, 200, 540, 320, kLoginWaitLines[0], kLoginWaitLines[1], 105, 535, 220, 244);
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
    if (ladderAccountState.newVersionPrompt) drawNewVersionPrompt();
}

void drawNewAccountPage() {
    begin2D();
    const Rect& p = lobbyPanels.newAccount;
    // The opening also ends the panel's busy time, which holds the page's clicks.
    if (panelBusy) {
        drawPanelOpening(p.left, p.top, p.right, p.bottom);
        return;
    }
    const int L = p.left, T = p.top;
    panelPicture(p);
    pageTitle(L + 64, T + 16, kNewAccountTitle);
    // Names, sizes, editing flags and label lines all share the field order ID, password,
    // confirmation, e-mail; a new field has to be added to each of them.
    const char* fields[4] = {accountForm.name, accountForm.password, accountForm.passwordConfirm, accountForm.email};
    const size_t sizes[4] = {sizeof accountForm.name, sizeof accountForm.password, sizeof accountForm.passwordConfirm,
                             sizeof accountForm.email};
    for (int n = 0; n < 4; ++n) {
        const int y = T + 60 + 48 * n;
        colourA();
        drawText(L + 48, y, line(kNewAccountLabel + n));
        shape(lobbyColourA.red, lobbyColourA.green, lobbyColourA.blue, lobbyColourA.alpha);
        drawLine(L + 132, T + 80 + 48 * n, L + 512, T + 80 + 48 * n);
        // Skips just the stored text; the label and the line of the open field are already drawn.
        if (entryOpen(lobbyEditing.newAccount[n])) continue;
        setTextColor(1, 1, 1, 1);
        // The password and its confirmation appear as stars.
        const bool masked = n == 1 || n == 2;
        drawText(L + 148, y, masked ? stars(fields[n], sizes[n]) : fieldText(fields[n], sizes[n]));
    }
    for (int k = 0; k < 2; ++k) {
        const Rect& r = newAccountRects[NEW_ACCOUNT_OK + k];
        button(r, hovered(r), k == 0 ? kYesLabel : kNoLabel, true);
    }
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}

void drawCharacterPage() {
    begin2D();
    const Rect& p = lobbyPanels.character;
    // Until the opening has ended the page shows neither name nor buttons, and the mouse is held
    // by the same flag.
    if (panelBusy) {
        drawPanelOpening(p.left, p.top, p.right, p.bottom);
        return;
    }
    const int L = p.left, T = p.top, R = p.right;
    panelPicture(p, true);
    pageTitle(L + 32, T + 16, kCharacterTitle);
    shape(0, 1, 1, 1);
    drawLine(L + 32, T + 32, R - 32, T + 32);
    shape(0.1f, 0.1f, 0.1f, 1);
    drawRect(L + 48, T + 64, R - 48, T + 96, 1);
    shape(0, 1, 0, 1);
    drawRect(L + 48, T + 64, R - 48, T + 96, 0);
    setTextColor(1, 1, 0, 1);
    // Shows the name from the form, the one that OK is about to register, while back still allows
    // a change.
    drawTextCentered(L + 48, T + 72, R - 48, fieldText(accountForm.name, sizeof accountForm.name));
    colourA();
    drawTextCentered(L, T + 140, R, line(kCharacterLine));
    for (int k = 0; k < 2; ++k) {
        const Rect& r = characterRects[CHARACTER_OK + k];
        button(r, hovered(r), k == 0 ? kCharacterOk : kCharacterBack);
    }
    drawFrameCornerTopRight(p.left, p.top, p.right, p.bottom);
    if (ladderAccountState.newVersionPrompt) drawNewVersionPrompt();
}

void drawLaunchFade() { drawStartFade(); }
