// The HUD's bars and banners: the team bar, the frags-to-go and time-to-go counters, the results
// banner, the camera target and spectator preset, the countdown and centre message, and the
// recording sign.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/HudDraw.h"
#include "engine/GL.h"
#include "shell/InterfaceText.h"
#include "world/Console.h"

using namespace qgl;

namespace {
// Draws the battle's bars and banners in a 640 x 480 HUD space, reading scores, limits and clocks
// from the Console and its stage without changing them. Colour is shared drawing state with two
// settings, one for shapes and icons and one for text, so each method sets the one it needs before
// it draws. The helpers turn a team slot into a score, outline a box, centre a number and pick the
// warning colour. Slot 0 is the red side and slot 1 the blue one whatever team number sits there,
// and a slot without a valid team scores 0.
int teamFragsOfSlot(const Console& c, int slot) {
    const int team = c.getTeamOfSlotBy(slot);
    return team >= 0 && team < Stage::kTeamCount ? c.stage.teamFragCount[team] : 0;
}

// The vertices carry no texture coordinates, so texturing is switched off first and stays off on
// return. The line loop closes itself, and the colour is the one the caller set before.
void outline(float left, float top, float right, float bottom) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINE_LOOP);
    hudVertex(left, top);
    hudVertex(right, top);
    hudVertex(right, bottom);
    hudVertex(left, bottom);
    glEnd();
}

// Equal x1 and x2 centre the number on one point. Sixteen characters hold a 32-bit value with its
// sign.
void centredNumber(int value, int x1, int x2, int y) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    drawTextCenteredBySize(x1, y, x2, text, 16);
}

// Red text blinks with the mission clock: shown in the first half of each second.
void limitColor(bool warning, float fraction) {
    // The hidden half is drawn with alpha 0, so callers draw their text either way; the icon
    // beside it has its own colour and does not blink.
    if (warning)
        setTextColor(1, 0, 0, fraction <= 0.5f ? 1.0f : 0.0f);
    else
        setTextColor(1, 1, 1, 1);
}
}  // namespace

// The sides are drawn by slot, not by team number, so a team keeps its colour wherever its number
// comes from.
void Console::drawTeamBar() {
    setHudColor(1, 0, 0, 0.5f);
    fillRectBy(273, 7, 319, 25);
    setTextColor(1, 1, 1, 1);
    centredNumber(teamFragsOfSlot(*this, 0), 296, 296, 9);

    setHudColor(0, 0.5f, 1, 0.5f);
    fillRectBy(322, 7, 368, 25);
    setTextColor(1, 1, 1, 1);
    centredNumber(teamFragsOfSlot(*this, 1), 344, 344, 9);

    // The frame lies one unit outside the own team's box: 272 to 320 around 273 to 319. A local
    // team found in neither slot gets no frame.
    const int own = findTeamSlotBy(localTeam);
    setHudColor(1, 1, 1, 1);
    if (own == 0) outline(272, 6, 320, 26);
    if (own == 1) outline(321, 6, 369, 26);

    // The strip is cut into three parts of 26 units: red members from 281, spectators from 307,
    // blue members from 333.
    setHudColor(1, 1, 1, 0.2f);
    fillRectBy(281, 26, 359, 42);
    setTextColor(1, 0, 0, 1);
    centredNumber(teamMemberCount[0], 281, 307, 27);
    setTextColor(0, 1, 0, 1);
    centredNumber(spectatorCount, 307, 333, 27);
    setTextColor(0, 0, 1, 1);
    centredNumber(teamMemberCount[1], 333, 359, 27);
}

// A limit of 0 or less hides its counter. Both counters turn to the blinking red near their end.
void Console::drawLimitCounters() {
    const float fraction = stage.missionTimeFraction;
    char text[32];
    if (fragLimit > 0) {
        int leading = 0;
        if (stage.isTeamGame) {
            // The better of the two teams decides how many frags are left.
            const int red = teamFragsOfSlot(*this, 0), blue = teamFragsOfSlot(*this, 1);
            leading = red > blue ? red : blue;
        } else if (numOfRankedPlayer > 0) {
            const int first = rankOrder[0];
            // The leader's score stands while its mech is down.
            if (first >= 0 && first < Stage::kPlayerCount) leading = stage.actorPool[first].frags;
        }
        // With a limit of 20 and a leader at 19 this gives 1, which is below 2 and turns the text
        // red.
        const int left = fragLimit - leading;
        std::snprintf(text, sizeof text, "%d", left);
        const int n = static_cast<int>(std::strlen(text));
        limitColor(left < 2, fraction);
        // At 13 units a character the text ends at 273 whatever its length, where the team bar
        // begins. Two digits start at 247, and the icon at 223 keeps its 24 units to the left.
        drawTextBySize((21 - n) * 13, 8, text, 16);
        setHudColor(1, 1, 1, 1);
        drawIconBy(249 - 13 * n, 8, 1);
    }
    if (timeLimit > 0) {
        // The limit is in minutes. A limit of 5 with 290 seconds played leaves 300 - 290 = 10,
        // shown as 00:10 and already in the warning colour.
        int t = timeLimit * 60;
        if (stage.missionTime < t) t -= stage.missionTime;
        std::snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
        limitColor(t < 11, fraction);
        drawTextBySize(391, 8, text, 16);
        setHudColor(1, 1, 1, 1);
        drawIconBy(367, 8, 2);
    }
}

void Console::drawResultBanner() {
    if (stage.isTeamGame) {
        setHudColor(0.6f, 0.6f, 0.6f, 0.5f);
        fillRectBy(0, 350, 640, 402);
        // The winner is matched by slot so that the words agree with the bar's colours; a result
        // other than 0 or 1 counts as a draw.
        const int slot = findTeamSlotBy(winnerTeam);
        if (slot == 0) {
            setTextColor(1, 0, 0, 1);
            drawTextCenteredBySize(0, 360, 640, "RED TEAM WIN!", 32);
        } else if (slot == 1) {
            setTextColor(0, 0, 1, 1);
            drawTextCenteredBySize(0, 360, 640, "BLUE TEAM WIN!", 32);
        } else {
            setTextColor(0, 1, 0, 1);
            drawTextCenteredBySize(0, 360, 640, "DRAW GAME!", 32);
        }
        return;
    }
    const Actor* leader = getLeaderActorPtr();
    // Without teams the banner needs a leader who is alive; otherwise nothing is drawn. A long
    // name is cut to fit the buffer.
    if (leader && leader->lifeState == LIFE_ALIVE) {
        char text[96];
        std::snprintf(text, sizeof text, "Top Player: %s", leader->name);
        setTextColor(1, 1, 1, 1);
        drawTextCenteredBySize(0, 402, 640, text, 16);
    }
}

void Console::drawCameraTarget() {
    // This text stands when the followed number is negative, too large or names an unused actor.
    // The range is tested before the number is used as an index.
    const char* name = "FREE CAMERA";
    if (followedPlayer >= 0 && followedPlayer < Stage::kPlayerCount && stage.isActorUsedBy(followedPlayer))
        name = stage.actorPool[followedPlayer].name;
    setTextColor(1, 1, 1, 1);
    drawTextCenteredBySize(0, 402, 640, name, 16);
}

void Console::drawSpectatorPreset() {
    setHudColor(1, 1, 1, 1);
    drawIconBy(16, 16, 6);
    char text[16];
    // Preset 0 is shown as 10, in line with the keypad order in which 0 follows 9.
    std::snprintf(text, sizeof text, "%d", spectatorPreset == 0 ? 10 : spectatorPreset);
    setTextColor(1, 1, 1, 1);
    drawTextBySize(40, 16, text, 16);
}

void Console::drawCenterMessage() {
    // A running countdown takes the place of the centre message, which is not drawn until the
    // countdown is over.
    if (restartCountdown > 0.0f) {
        if (restartCountdown >= 1.0f) {
            char text[32];
            // The cast drops the fraction: 3.7 shows READY 3, 1.0 shows READY 1, and from just
            // under 1 down to 0 the word START! stands instead.
            std::snprintf(text, sizeof text, "READY %d", static_cast<int>(restartCountdown));
            setTextColor(1, 1, 0, 1);
            drawTextCenteredBySize(0, 240, 640, text, 32);
        } else {
            setTextColor(1, 0, 0, 1);
            drawTextCenteredBySize(0, 240, 640, "START!", 32);
        }
        return;
    }
    setTextColor(1, 1, 0, 1);
    drawTextCenteredBySize(0, 370, 640, centerMessage, 16);
}

void Console::drawRecordingSign() {
    // A negative clock is held at 0, so the floor and the fraction below start from zero.
    const float clock = autoPlayClock < 0.0f ? 0.0f : autoPlayClock;
    const float whole = std::floor(clock);
    // The whole sign blinks: at 75.3 seconds it shows 01:15, at 75.6 nothing is drawn.
    if (clock - whole >= 0.5f) return;
    setHudColor(1, 1, 1, 1);
    drawIconBy(266, 320, 4);
    const int seconds = static_cast<int>(whole);
    char text[96];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    setTextColor(1, 1, 1, 1);
    drawTextBySize(290, 320, text, 16);
    std::snprintf(text, sizeof text, "\"AutoPlay\\%s\"", recordName);
    drawTextCenteredBySize(320, 296, 320, text, 16);
}
