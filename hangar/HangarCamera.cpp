// The hangar's camera flights in and out, the per-category view and the spinning background.
#include <algorithm>
#include <cstring>

#include "engine/GL.h"
#include "hangar/HangarScreen.h"
#include "screens/ArenaLobby.h"
#include "screens/GameConnect.h"
#include "shell/CommandLine.h"
#include "shell/MenuTunnel.h"
#include "shell/MenuView.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

using namespace qgl;

namespace {
constexpr int kConnectLeaving = 103;
constexpr float kLeastAspect = 0.01f;
HangarState& h = hangar;

void set3(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void easeToward(float* value, const float* goal, float f) {
    for (int i = 0; i < 3; ++i) value[i] += (goal[i] - value[i]) * f;
}

// A height of zero would divide by zero, so 4:3 stands in for it.
float screenAspect() {
    return screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 4.0f / 3.0f;
}

// Ends the flight: puts the camera exactly at rest, hands the screen back to where the hangar was
// entered from, and clears the origin. The three screen states are set together so that none of
// them still names the hangar.
void endFlyOut() {
    std::memcpy(menuCameraPosition, h.restEye, sizeof h.restEye);
    std::memcpy(menuCameraTarget, h.restTarget, sizeof h.restTarget);
    h.phase = HANGAR_ACTIVE;
    h.tab = HANGAR_TAB_NONE;
    menuAspect = screenAspect();
    switch (h.origin) {
    case kHangarOriginMainMenu:
        menuTime = 0.0f;
        screenState = enteredScreenState = nextScreenState = SCREEN_MAIN_MENU;
        break;
    case kHangarOriginArenaLobby:
        screenState = enteredScreenState = nextScreenState = SCREEN_ARENA;
        // The lobby's own saved camera replaces the rest pose copied at the top, so this has to
        // come after that copy.
        std::memcpy(menuCameraPosition, arenaSavedCameraPosition, sizeof arenaSavedCameraPosition);
        std::memcpy(menuCameraTarget, arenaSavedCameraTarget, sizeof arenaSavedCameraTarget);
        set3(h.restEye, 0.0f, 0.0f, -1550.0f);
        set3(h.restTarget, 0.0f, 0.0f, -1650.0f);
        break;
    case kHangarOriginOnlineLobby:
        menuTime = 0.0f;
        screenState = enteredScreenState = nextScreenState = SCREEN_ONLINE_LOBBY;
        // The link is a hook that may not be filled, hence the test before the call.
        if (hangarLobbyLinks.resumeOnlineLobby) hangarLobbyLinks.resumeOnlineLobby();
        break;
    default: break;
    }
    // Cleared only now, because the switch above still needed it.
    h.origin = 0;
    if (quickLaunchMode == 1 && GameConnectStep == kConnectLeaving) startGameConnect();
}
}  // namespace

// The flights multiply this by 0.1, so a factor above 10 would give a share above 1 and throw the
// camera past its goal. Such a long frame counts as one ordinary step instead: 10 stays 10, 12
// becomes 1.
float hangarFlightFactor(float factor) { return factor > 10.0f ? 1.0f : factor; }

void flyHangarCamera() {
    const float ff = hangarFlightFactor(frameFactor);
    if (h.phase == HANGAR_FLYING_IN) {
        easeToward(menuCameraPosition, h.homeEye, 0.1f * ff);
        easeToward(menuCameraTarget, h.homeTarget, 0.1f * ff);
        // The view narrows as the flight goes in; an aspect of 0 or below has no picture.
        if (menuAspect > 0.0f) menuAspect = std::max(kLeastAspect, menuAspect - 0.07f * ff);
        // Easing closes only part of the gap each frame, so arrival is a threshold on the target's
        // z and not a test for equality. The online lobby has its own, much lower threshold.
        const float arrival = h.origin == kHangarOriginOnlineLobby ? -1101.0f : -1.0f;
        if (menuCameraTarget[2] > arrival) {
            // On arrival the camera jumps to a fixed pose for the hangar view, which differs in
            // depth for the online lobby.
            set3(menuCameraPosition, 0.0f, -200.0f, h.origin == kHangarOriginOnlineLobby ? 400.0f : 1500.0f);
            set3(menuCameraTarget, 0.0f, -200.0f, 0.0f);
            // While this is set the hangar's keys and mouse are ignored, even though the phase is
            // already active.
            panelBusy = 1;
            h.phase = HANGAR_ACTIVE;
            h.tunnelDrawn = 0;
            // Undoes the narrowing of the flight.
            menuAspect = screenAspect();
        }
    } else if (h.phase == HANGAR_FLYING_OUT) {
        h.tunnelDrawn = 1;
        const float full = screenAspect();
        // The way out has two stages: a slow one until the target is within 1 of its rest depth,
        // then one five times as quick. With a rest z of -1650 the change comes at -1649 and the
        // flight ends at -1649.99.
        if (menuCameraTarget[2] > h.restTarget[2] + 1.0f) {
            easeToward(menuCameraPosition, h.restEye, 0.1f * ff);
            easeToward(menuCameraTarget, h.restTarget, 0.1f * ff);
            if (menuAspect < full) menuAspect += 0.05f * ff;
        } else {
            easeToward(menuCameraPosition, h.restEye, 0.5f * ff);
            easeToward(menuCameraTarget, h.restTarget, 0.5f * ff);
            if (menuAspect < full) menuAspect += 0.01f * ff;
        }
        // Tested after the move, so the flight can end in the same frame that brings the target
        // close enough.
        if (menuCameraTarget[2] <= h.restTarget[2] + 0.01f) endFlyOut();
    }
}

// Chooses the eye's height and depth for what the tab shows. Only the parts and paint tabs have a
// view per body part; other tabs get the summary view. Category 2 on the parts tab gives y -200
// and z 1500.
void categoryEyeGoal(int tab, int partsCategory, int paintPart, float& y, float& z) {
    static constexpr float kY[6] = {500.0f, 100.0f, -200.0f, -400.0f, -200.0f, 550.0f};
    static constexpr float kZ[6] = {1300.0f, 1300.0f, 1500.0f, 1300.0f, 1500.0f, 1300.0f};
    int k = kSummaryCategory;
    if (tab == HANGAR_TAB_PARTS) k = partsCategory;
    if (tab == HANGAR_TAB_PAINT) k = paintPart;
    // Keeps the index within the two tables whatever the caller passes.
    if (k < 0 || k > kSummaryCategory) k = kSummaryCategory;
    y = kY[k];
    z = kZ[k];
}

// Moves only the eye's height and depth; its x and the camera target stay as they are. Needs a
// call each frame, since one call covers just a part of the way.
void followCategoryCamera() {
    float y = 0.0f, z = 0.0f;
    categoryEyeGoal(h.tab, h.partsCategory, h.paintPart, y, z);
    const float f = 0.1f * hangarFlightFactor(frameFactor);
    menuCameraPosition[1] += (y - menuCameraPosition[1]) * f;
    menuCameraPosition[2] += (z - menuCameraPosition[2]) * f;
}

// Jumps to the home pose without easing and marks the preview as not ready, until
// startHangarPreview sets the flag again.
void restoreHangarHomeCamera() {
    std::memcpy(menuCameraPosition, h.homeEye, sizeof h.homeEye);
    std::memcpy(menuCameraTarget, h.homeTarget, sizeof h.homeTarget);
    h.previewReady = 0;
}

void initHangarBackground() {
    static constexpr float kSpeeds[kHangarSquares] = {0.15f, -0.35f, -1.5f, 1.5f, -0.18f, 0.18f};
    for (int k = 0; k < kHangarSquares; ++k) {
        HangarSquare& q = h.squares[k];
        const float corners[4][3] = {{-600, -600, -600}, {600, -600, -600}, {600, -600, 600}, {-600, -600, 600}};
        std::memcpy(q.corners, corners, sizeof corners);
        set3(q.position, 0.0f, 0.0f, 0.0f);
        q.angle = 0.0f;
        q.speed = kSpeeds[k];
    }
    // The pulsing sizes are the menu tunnel's: A grows from 200, B shrinks from 600.
    tunnelPlateSize3 = 200.0f;
    tunnelPlateRate3 = 2.0f;
    tunnelPlateSize2 = 600.0f;
    tunnelPlateRate2 = -2.0f;
}

namespace {
// The step is set afresh, with the frame factor of that moment, only at a turn and is kept in
// between. At a factor of 1 a size of 598 grows to 600, the step becomes -2, and the next frame
// brings 598 again.
void pulse(float& size, float& step) {
    size += step;
    if (size >= 600.0f) step = -2.0f * frameFactor;
    if (size <= 200.0f) step = 2.0f * frameFactor;
}

void squareCorners(HangarSquare& q, float s) {
    // The height is read before the corners are overwritten, so resizing changes the square's
    // extent but leaves it in its plane.
    const float y = q.corners[0][1];
    const float corners[4][3] = {{-s, y, s}, {s, y, s}, {s, y, -s}, {-s, y, -s}};
    std::memcpy(q.corners, corners, sizeof corners);
}
}  // namespace

void drawHangarBackground() {
    setProjection(1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    applyMenuCamera();
    for (int k = 1; k <= 5; ++k) {
        HangarSquare& q = h.squares[k];
        // The scaling and the translation below lie outside the push and pop, so the camera is
        // applied anew for each square instead of building on the previous square's matrix.
        applyMenuCamera();
        glScalef(0.8f, 0.8f, 0.8f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        bindTextureId(tunnelPlateTextures[k]);
        if (k == 2) squareCorners(q, tunnelPlateSize2);
        if (k == 3) squareCorners(q, tunnelPlateSize3);
        // Lifts each square 5 above the one before, from -99 for the first to -79 for the fifth,
        // so that no two lie in the same plane.
        glTranslatef(q.position[0], 5.0f * static_cast<float>(k) - 104.0f, 0.0f);
        glPushMatrix();
        glRotatef(q.angle, 0.0f, 1.0f, 0.0f);
        static constexpr float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        glBegin(GL_QUADS);
        for (int c = 0; c < 4; ++c) {
            glTexCoord2f(kUv[c][0], kUv[c][1]);
            glVertex3f(q.corners[c][0], q.corners[c][1], q.corners[c][2]);
        }
        glEnd();
        glPopMatrix();
        q.angle += q.speed * frameFactor;
        // Both limits stand for the same orientation, so the jump between 360 and -360 keeps the
        // angle bounded without a visible turn.
        if (q.angle > 360.0f) q.angle = -360.0f;
        if (q.angle < -360.0f) q.angle = 360.0f;
    }
    // The sizes advance after the loop, so squares 2 and 3 were drawn with the values from before
    // this step.
    pulse(tunnelPlateSize3, tunnelPlateRate3);
    pulse(tunnelPlateSize2, tunnelPlateRate2);
}
