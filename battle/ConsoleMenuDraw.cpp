// The in-game menu's pages, each row a framed panel with its text, fading in as a page opens.
#include "battle/GameMenu.h"
#include "battle/HudDraw.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"
#include "world/Console.h"

using namespace qgl;

namespace {
constexpr float kBorder = 32.0f;
// One cell is 0.125 of the texture, so the three by three cells of a frame cover its range from 0
// to 0.375 both ways.
constexpr float kPanelCell = 32.0f / 256.0f;

struct MenuColors {
    float a;
    void titlePanel() const { setHudColor(0.5f, 0.5f, 0.5f, a); }
    void itemPanel() const { setHudColor(1, 1, 1, a); }
    void title() const { setTextColor(1, 1, 1, a); }
    void item(bool selected) const {
        if (selected)
            setTextColor(1, 1, 0.5f, a);
        else
            setTextColor(0.5f, 0.5f, 0.5f, a);
    }
};
}  // namespace

// The rectangle given is the inside of the frame; the border lies 32 units outside it. A row at y
// = 200 passes (224, 200, 416, 216), which puts the column edges at 192, 224, 416, 448 and the
// line edges at 168, 200, 216, 248. The corners keep their size while the other cells stretch with
// the rectangle.
void Console::drawPanelBy(int x1, int y1, int x2, int y2) {
    const int texture = stage.commonTextureId[6];
    // Without the texture only the frame is left out; the callers still draw their text.
    if (texture < 0) return;
    const float xs[4] = {x1 - kBorder, static_cast<float>(x1), static_cast<float>(x2), x2 + kBorder};
    const float ys[4] = {y1 - kBorder, static_cast<float>(y1), static_cast<float>(y2), y2 + kBorder};
    glEnable(GL_TEXTURE_2D);
    bindTextureId(texture);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            hudQuadCell(xs[c], ys[r], xs[c + 1], ys[r + 1], c * kPanelCell, r * kPanelCell, (c + 1) * kPanelCell,
                        (r + 1) * kPanelCell);
    glDisable(GL_TEXTURE_2D);
}

void Console::drawMenu() {
    // The fade takes the last 0.25 before menuTimer reaches kMenuInputDelay: 0.125 short of it
    // gives 1 - 0.125 * 4 = 0.5. Earlier still the result is negative, and the next line holds it
    // at 0.
    const float a = menuTimer >= kMenuInputDelay ? 1.0f : 1.0f - (kMenuInputDelay - menuTimer) * 4.0f;
    const MenuColors colors{a < 0.0f ? 0.0f : a};
    const bool network = playKind != 0;
    auto row = [&](int y, bool title, const char* text, bool selected) {
        if (title)
            colors.titlePanel();
        else
            colors.itemPanel();
        drawPanelBy(224, y, 416, y + 16);
        if (title)
            colors.title();
        else
            colors.item(selected);
        drawTextCenteredBySize(320, y, 320, text, 16);
    };
    // A page of two choices side by side: a title panel and one item panel.
    auto choice = [&](int titleY, const char* title, float titleAlpha, const char* left, const char* right) {
        // The title panel takes the caller's alpha, not the page's, so it is there at once while
        // the rest fades in.
        setHudColor(0.5f, 0.5f, 0.5f, titleAlpha);
        drawPanelBy(224, titleY, 416, titleY + 16);
        colors.title();
        drawTextCenteredBySize(320, titleY, 320, title, 16);
        colors.itemPanel();
        drawPanelBy(224, titleY + 40, 416, titleY + 56);
        colors.item(menuItem == 0);
        // 272 and 368 are the centres of the panel's two halves, 224 to 320 and 320 to 416.
        drawTextCenteredBySize(272, titleY + 40, 272, left, 16);
        colors.item(menuItem == 1);
        drawTextCenteredBySize(368, titleY + 40, 368, right, 16);
    };

    switch (menuPage) {
    case MENU_PAGE_MAIN: {
        // False only when playKind is 0 and the player already has a team, so SPECTATOR below
        // comes up in network games alone.
        const bool firstItem = playKind != 0 || localTeam < 0;
        const bool teamItem = network && stage.isTeamGame && localTeam >= 0;
        // Rows stand 40 apart and each further row lifts the title by 20, which keeps the page
        // centred on y = 248: with all five items it runs from 140 to 356, with HELP and QUIT
        // alone from 200 to 296.
        int y = firstItem ? 180 : 200;
        if (network) {
            if (teamItem) y -= 20;
            y -= 20;
        }
        row(y, true, "MENU", false);
        if (firstItem) {
            const char* text = localTeam >= 0 ? "SPECTATOR" : network ? "JOIN" : "START";
            row(y += 40, false, text, menuItem == MENU_ITEM_JOIN);
        }
        if (teamItem) row(y += 40, false, "TEAM", menuItem == MENU_ITEM_TEAM);
        if (network) row(y += 40, false, isRecording ? "STOP RECORDING" : "RECORD", menuItem == MENU_ITEM_RECORD);
        row(y += 40, false, "HELP", menuItem == MENU_ITEM_HELP);
        row(y += 40, false, "QUIT", menuItem == MENU_ITEM_QUIT);
        break;
    }
    case MENU_PAGE_TEAM:
        row(200, true, "TEAM", false);
        colors.itemPanel();
        drawPanelBy(224, 240, 416, 256);
        // The chosen side lights up in its team's colour, where choice would give both the same
        // highlight.
        if (menuItem == 0)
            setTextColor(1, 0, 0, colors.a);
        else
            colors.item(false);
        drawTextCenteredBySize(272, 240, 272, "RED", 16);
        if (menuItem == 1)
            setTextColor(0, 0, 1, colors.a);
        else
            colors.item(false);
        drawTextCenteredBySize(368, 240, 368, "BLUE", 16);
        break;
    case MENU_PAGE_FILE_NAME:
        setHudColor(0.5f, 0.5f, 0.5f, 0.5f);
        drawPanelBy(224, 220, 416, 236);
        colors.title();
        drawTextCenteredBySize(320, 220, 320, "INPUT FILE NAME", 16);
        colors.itemPanel();
        drawPanelBy(224, 260, 416, 276);
        colors.title();
        drawTextCenteredBySize(320, 260, 320, editBuffer, 16);
        break;
    case MENU_PAGE_RETRY: {
        const bool failed = stage.mapNumber == askHook(shellHooks.skirmishProgress);
        choice(200, failed ? "MISSION FAILED, RETRY" : "RETRY", 0.5f, "YES", "NO");
        break;
    }
    case MENU_PAGE_QUIT:
        choice(200, "QUIT", 0.5f, "YES", "NO");
        break;
    default:
        break;
    }
}
