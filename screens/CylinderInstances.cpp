/*
 * Holds one table row of drawing parameters for each CylinderInstance, and thin functions that
 * hand a row to the menu or the backdrop renderer. Rows point at the depth variables instead of
 * copying them, so a screen's menu and its backdrop share one depth and follow its changes. The
 * table is indexed by the enum, so a new instance needs its row at the same position. The options
 * backdrop also updates its fade before drawing.
 */
#include "screens/CylinderInstances.h"

#include "shell/HitPolygons.h"
#include "shell/InterfaceTextures.h"
#include "shell/MenuTunnel.h"
#include "shell/ScreenState.h"

float mainMenuCylinderDepth = -550.0f;
float arenaCylinderDepth = -1650.0f;
int arenaCylinderMoving = 0;
// Starts as active, the value that arenaGate and the held-arrow repeat of the custom map list both
// require.
int arenaPanelState = 2;
float optionsCylinderDepth = -1650.0f;
int optionsCylinderMoving = 0;
int optionsPageState = 2;
float backdropFade = 0.7f;
float onlineCylinderDepth = -1650.0f;
int onlineCylinderMoving = 0;
int lobbyPanelState = 2;

namespace {
int tunnelIdle() { return TunnelMode == TUNNEL_IDLE; }
// The hint needs both a settled panel and an idle tunnel.
int arenaGate() { return arenaPanelState == 2 && TunnelMode == TUNNEL_IDLE; }
int optionsGate() { return optionsPageState == 2 && TunnelMode == TUNNEL_IDLE; }
// Unlike the other gates, this one does not look at the tunnel.
int onlineGate() { return lobbyPanelState == 2; }

using R = AnimationRule;
using S = CylinderStyle;

// Columns: N, depth, fixed depth, style, label alpha, textures, rule, fade,
// polygons, moving flag, first hint line, hint gate.
const CylinderLayout layouts[CYLINDER_INSTANCE_COUNT] = {
    {6, &mainMenuCylinderDepth, 0, S::white, 0.6f, mainMenuTextures, R::clamp, nullptr, mainMenuPolygons,
     &mainMenuCylinderMoving, 71, tunnelIdle},
    {4, &arenaCylinderDepth, 0, S::white, 0.6f, arenaMenuTextures, R::clamp, nullptr, arenaMenuPolygons,
     &arenaCylinderMoving, 86, arenaGate},
    {4, &optionsCylinderDepth, 0, S::white, 0.6f, ctrlMenuTextures, R::clamp, nullptr, optionsMenuPolygons,
     &optionsCylinderMoving, 81, optionsGate},
    {6, &onlineCylinderDepth, 0, S::violet, 0.7f, ladderMenuTextures, R::clamp, nullptr, onlineMenuPolygons,
     &onlineCylinderMoving, 91, onlineGate},
    {4, &arenaCylinderDepth, 0, S::white, 0.7f, arenaMenuTextures, R::clamp, nullptr, nullptr, nullptr, 0, nullptr},
    {4, &optionsCylinderDepth, 0, S::white, 0.7f, ctrlMenuTextures, R::noSweep, &backdropFade, nullptr, nullptr, 0,
     nullptr},
    {6, &onlineCylinderDepth, 0, S::violet, 0.7f, ladderMenuTextures, R::clamp, nullptr, nullptr, nullptr, 0,
     nullptr},
    {6, nullptr, -550, S::white, 0.7f, mainMenuTextures, R::clamp, nullptr, nullptr, nullptr, 0, nullptr},
    {6, nullptr, -1650, S::violet, 0.7f, ladderMenuTextures, R::turnsOnly, nullptr, nullptr, nullptr, 0, nullptr},
    {6, nullptr, -550, S::white, 0.7f, mainMenuTextures, R::sweepTurnsOnly, nullptr, nullptr, nullptr, 0, nullptr},
    {6, nullptr, -550, S::white, 0.7f, mainMenuTextures, R::clamp, nullptr, nullptr, nullptr, 0, nullptr},
};
}  // namespace

const CylinderLayout& cylinderLayoutOf(int instance) {
    // An index out of range falls back to the main menu's row, so the reference is always valid.
    return layouts[instance >= 0 && instance < CYLINDER_INSTANCE_COUNT ? instance : 0];
}

void arenaLobbyCylinder() { drawCylinderMenu(layouts[CYLINDER_ARENA_LOBBY]); }
void optionsScreenCylinder() { drawCylinderMenu(layouts[CYLINDER_OPTIONS]); }
void onlineLobbyCylinder() { drawCylinderMenu(layouts[CYLINDER_ONLINE_LOBBY]); }

void arenaLobbyBackdrop() { drawCylinderBackdrop(layouts[BACKDROP_ARENA_LOBBY]); }

void optionsScreenBackdrop() {
    // Each call covers a tenth of the remaining distance per frame unit, so a second call in one
    // frame would ease twice. Opening from 0.7 with frameFactor 1 gives 0.66, then 0.624; closing
    // heads for 0.5. State 2 leaves the fade alone.
    if (optionsPageState == 1)
        backdropFade -= (backdropFade - 0.3f) * frameFactor * 0.1f;
    else if (optionsPageState == 0)
        backdropFade += (0.5f - backdropFade) * frameFactor * 0.1f;
    // The row holds a pointer to backdropFade, so easing first lets this frame use the new value.
    drawCylinderBackdrop(layouts[BACKDROP_OPTIONS]);
}

void onlineLobbyBackdrop() { drawCylinderBackdrop(layouts[BACKDROP_ONLINE_LOBBY]); }
void hangarScreenBackdrop() { drawCylinderBackdrop(layouts[BACKDROP_HANGAR]); }
// Uses the ladder textures and violet style at depth -1650, where the other hangar backdrop has
// the main menu's textures at -550.
void hangarScreenLadderBackdrop() { drawCylinderBackdrop(layouts[BACKDROP_HANGAR_LADDER]); }
void stageSelectScreenBackdrop() { drawCylinderBackdrop(layouts[BACKDROP_STAGE_SELECT]); }
void missionBriefingBackdrop() { drawCylinderBackdrop(layouts[BACKDROP_MISSION_BRIEFING]); }
