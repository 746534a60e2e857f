// The battle's render frame: the world through the render queue with the stage's fog, the
// cockpit weapon over it, a running scene, then the 2D layer, whose pieces show by the state
// of the battle.
#include "battle/HudPieces.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/TextureManager.h"
#include "shell/SettingsRecords.h"
#include "world/Console.h"

using namespace qgl;

namespace {
bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

bool isAliveActor(const Stage& stage, int slot) {
    return slot >= 0 && slot < Stage::kActorCount && stage.isActorUsedBy(slot) && stage.actorPool[slot].isAlive();
}
}  // namespace

uint32_t hudPiecesOf(const Console& console) {
    const Console& c = console;
    const Stage& stage = c.stage;
    const bool running = !c.resultPhase && !c.gameEnded;
    const bool hasLocal = isPlayerSlot(c.localPlayerIndex);
    const bool localUsed = hasLocal && stage.isActorUsedBy(c.localPlayerIndex);
    const Actor* local = localUsed ? &stage.actorPool[c.localPlayerIndex] : nullptr;
    uint32_t pieces = 0;

    // The centre message shows in screenshot mode too.
    if ((c.centerMessageTimer > 0.0f && !c.resultPhase) || c.restartCountdown > 0.0f) pieces |= HUD_CENTER_MESSAGE;
    if (c.screenshotMode) return pieces;

    // A running scene keeps only the pieces from the team bar on.
    if (stage.sceneType == 0) {
        if (hasLocal && running) pieces |= HUD_PLAYER_MARKERS;
        if (local && local->isAlive() && running) pieces |= HUD_LOCK_ON_MARKERS;
        if (!c.menuOpen && !c.helpShown) {
            const int shown = c.isLocalActorPlaced ? c.localPlayerIndex : c.followedPlayer;
            if (hasLocal && running && isAliveActor(stage, shown)) pieces |= HUD_STATUS_PANEL;
            if (c.commands.showScore || c.rankingPinned || (local && local->lifeState == LIFE_DESTROYED) || !running)
                pieces |= HUD_RANKING_BOARD;
            if (hasLocal && c.localTeam >= 0 && !localUsed && c.chatMode == 0 && running) pieces |= HUD_START_PROMPT;
        }
        if (!c.hiddenMessageBox && c.messageBoxTimer > 0.0f) pieces |= HUD_MESSAGE_LOG;
        if (c.chatMode != 0) pieces |= HUD_CHAT_LINE;
        if (running) pieces |= HUD_LIMIT_COUNTERS;
        if (c.resultPhase && c.numOfRankedPlayer > 0 && isAliveActor(stage, c.rankOrder[0])) pieces |= HUD_RESULT_BANNER;
        if (!c.isLocalActorPlaced) {
            pieces |= HUD_CAMERA_TARGET;
            if (c.spectatorPreset >= 0 && c.followedPlayer >= 0) pieces |= HUD_SPECTATOR_PRESET;
        }
    }
    if (stage.isTeamGame) pieces |= HUD_TEAM_BAR;
    if (videoSettings.viewFps) pieces |= HUD_FRAME_RATE;
    if (c.helpShown) pieces |= HUD_HELP_PAGE;
    if (c.menuOpen) pieces |= HUD_MENU;
    if (c.isRecording) pieces |= HUD_RECORDING_SIGN;
    return pieces;
}

void Console::renderGameMode() {
    if (isStageLoaded == 0) return;
    if (textureManager) textureManager->resetCounters();
    viewVolume.resetCounters();

    glClearDepth(1.0);
    if (stage.clearFlag == 1) {
        glClearColor(stage.clearColor.red, stage.clearColor.green, stage.clearColor.blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glWindowSetProjectionBy(1, 1.0f);

    const float far = glWindowGetFar();
    // A pausing scene takes the world's place.
    if (stage.sceneType != 1) {
        viewVolume.setMatricesBy(&stage.cameraProjectionMatrix, &stage.cameraViewMatrix);
        viewVolume.clear();
        markChaseSubject();
        stage.renderBackground(far);
        stage.processRenderingBy(viewVolume, far);
        stage.renderObjects(viewVolume);
        stage.renderActors(viewVolume, 0);
        stage.renderBullets(viewVolume);
        stage.renderEffects(viewVolume);
        stage.renderItems(viewVolume);
        if (stage.fogFlag == 1) {
            stage.setFogBy(stage.fogColor, stage.fogDensity, stage.fogStart, stage.fogEnd);
            glEnable(GL_FOG);
        }
        viewVolume.renderBy(renderMode, stage.missionTimeFraction);
        glDisable(GL_FOG);
    }

    // The cockpit's weapon, over everything else.
    glClear(GL_DEPTH_BUFFER_BIT);
    viewVolume.clear();
    stage.renderActors(viewVolume, 1);
    viewVolume.renderBy(renderMode, stage.missionTimeFraction);

    if (stage.sceneType != 0) {
        if (stage.sceneType == 2) glClear(GL_DEPTH_BUFFER_BIT);
        stage.renderSceneBy(0, 0, glWindowGetWidth(), glWindowGetHeight());
    }

    // The 2D layer: the HUD and the in-game menu draw the pieces hudPiecesOf names, in order.
    glWindowSetProjectionBy(0, 1.0f);
    drawHudBy(hudPiecesOf(*this));
}
