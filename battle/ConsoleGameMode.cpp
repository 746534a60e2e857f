// The battle mode: one frame of it, and the set-up of a play and of each battle.
#include <cstdio>

#include "engine/ClassTags.h"
#include "engine/GlWindow.h"
#include "engine/Music.h"
#include "engine/SoundTable.h"
#include "net/LadderCharacter.h"
#include "net/PacketChannel.h"
#include "net/SessionMessages.h"
#include "shell/CustomMapSet.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceText.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/SkirmishInfo.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/RankLevel.h"

namespace {
// Bounds both the rows read from skirmishRows and the entries written to mapCycle, so neither may
// hold fewer than this.
constexpr int kSkirmishCycleLength = 15;
constexpr int kLadderOrigin = 2;
constexpr int kOwnTypeGameType = 14;  // each map of the custom set plays its own type

// A count-down timer that stops at 0.
void countDown(float& timer, float seconds) {
    // A timer at or below 0 is left as it is; one that would overshoot, such as 0.01 less 0.03,
    // ends at exactly 0.
    if (timer > 0.0f) {
        timer -= seconds;
        if (timer < 0.0f) timer = 0.0f;
    }
}
}  // namespace

// Runs one frame and returns the mode to go on with: 0 after a menu request, otherwise whatever
// mode holds once the logic has run, since the logic may change it.
int Console::processGameMode() {
    // Set-up comes before the frame is timed, because its battle reset reads the clock once to
    // discard the time spent loading.
    if (modeFrameCount == 0) processGameMode_init();
    updateFrameTime();
    playTimeFraction += frameTime;
    countDown(messageBoxTimer, frameTime);
    countDown(centerMessageTimer, frameTime);
    countDown(chatGuardTimer, frameTime);
    // Whole seconds move into playTime and the rest is carried on, so a long frame loses nothing:
    // 0.9 + 2.3 gives 3.2, which adds 3 and keeps 0.2.
    if (playTimeFraction > 1.0f) {
        const int whole = static_cast<int>(playTimeFraction);
        playTime += whole;
        playTimeFraction -= static_cast<float>(whole);
    }
    readGameInput();
    processGameLogic();
    // A frame that went back to loading draws nothing.
    if (mode == 2) renderGameMode();
    // Only the logic's leave request outlives the frame.
    if (commands.menuRequest) {
        stopMusic();
        return 0;
    }
    return mode;
}

// Works in two stages chosen by isStageLoaded. With no stage loaded it settles the map cycle,
// pilot and player slot, then returns; once a stage is loaded it resets what a battle changes.
void Console::processGameMode_init() {
    if (isStageLoaded == 0) {
        // What to play and who plays: once a play, before its first loading.
        isLadderGame = GameOrigin == kLadderOrigin ? 1 : 0;
        stage.isLadderGame = isLadderGame;
        if (isLadderGame) {
            ladderReportTimer = 300.0f;
            ++ladderCharacter.games;
        }

        // Play kinds other than 0 and 1, such as the replay's 3, are neither network nor host:
        // they share the joining station's empty cycle below, but the single player's slot set-up
        // further down.
        const bool network = playKind == 1;
        const bool host = network && networkRole == 0;
        if (playKind == 0) {
            for (int i = 0; i < kSkirmishCycleLength; ++i) {
                // Entry i plays map i, so a map number is also its place in the cycle; that is why
                // gameSettings.map can serve as mapCycleIndex.
                const SkirmishRow& row = skirmishRows[i];
                mapCycle[i] = {i, row.value[SKIRMISH_GAME_TYPE], row.value[SKIRMISH_FRAG_LIMIT],
                               row.value[SKIRMISH_TIME_LIMIT]};
            }
            mapCycleCount = kSkirmishCycleLength;
            mapCycleIndex = gameSettings.map;
            isWaitingForStageInfo = 0;
        } else if (host) {
            mapCycleCount = 0;
            if (gameSettings.useCustomMaps == 1) {
                // The cycle takes the switched-on maps in ascending order and stops when mapCycle
                // is full.
                for (int map = 0; map < mapCount && map < kCustomMapCapacity && mapCycleCount < kMapCycleSize; ++map) {
                    if (customMapSet[map].isOn != 1) continue;
                    const int type =
                        gameSettings.gameType < kOwnTypeGameType ? gameSettings.gameType : customMapSet[map].gameType;
                    mapCycle[mapCycleCount++] = {map, type, gameSettings.fragLimit, gameSettings.timeLimit};
                }
            } else {
                mapCycle[mapCycleCount++] = {gameSettings.map, gameSettings.gameType, gameSettings.fragLimit,
                                             gameSettings.timeLimit};
            }
            mapCycleIndex = 0;
            // With no map switched on the settings stay as they were, and the remainder below
            // never divides by 0.
            if (mapCycleCount > 0) {
                gameSettings.map = mapCycle[0].map;
                // The remainder lets a cycle of one map follow itself: 1 % 1 is entry 0, while 1 %
                // 4 is entry 1.
                const MapCycleEntry& next = mapCycle[1 % mapCycleCount];
                nextMapIndex = next.map;
                nextGameType = next.gameType;
            }
            isWaitingForStageInfo = 0;
        } else {
            // An empty cycle fails the bounds test below, so a joining station does not set a game
            // type from its own settings.
            mapCycleCount = 0;
            mapCycleIndex = 0;
            isWaitingForStageInfo = 1;
        }
        // A chosen stage outside the cycle leaves the game type as it was.
        if (mapCycleCount > 0 && mapCycleIndex >= 0 && mapCycleIndex < mapCycleCount)
            stage.setGameTypeBy(mapCycle[mapCycleIndex].gameType);

        fragLimit = gameSettings.fragLimit;
        timeLimit = gameSettings.timeLimit;

        // The stage start left the battle player's name here; the character is the pilot's.
        localCharacterIndex = savedCharacterIndex;
        if (isLadderGame) {
            localExperience = ladderCharacter.points;
            localLevel = rankLevelFromPoints(ladderCharacter.points);
            if (localLevel < 1 || localLevel > 20)
                consoleTag.errorTermination("incorrect level(%d) - processGameMode_init()", localLevel);
        } else {
            localExperience = 0;
            localLevel = 1;
        }

        for (int p = 0; p < kHangarPartCount; ++p) localPartIndex[p] = savedSelection.parts[p];
        for (int w = 0; w < kHangarWeaponSlots; ++w) localItemIndex[w] = savedSelection.weapons[w];
        // Weapons fill the front of localItemIndex and items follow them; placeLocalActor passes
        // the entries on by position, so this order must hold.
        for (int i = 0; i < kHangarItemSlots; ++i) localItemIndex[kHangarWeaponSlots + i] = savedSelection.items[i];
        for (int p = 0; p < kHangarPartCount; ++p) {
            const float* paint = savedSelection.paint[p];
            for (int zone = 0; zone < 2; ++zone) {
                // Each part has two zones of hue, saturation and value. Part 2, zone 1 reads
                // paint[3] to paint[5] and lands at index 5; placeLocalActor takes even indices as
                // the first zone and odd ones as the second.
                localPaintHue[2 * p + zone] = paint[3 * zone];
                localPaintSaturation[2 * p + zone] = paint[3 * zone + 1];
                localPaintValue[2 * p + zone] = paint[3 * zone + 2];
            }
        }

        if (host) {
            pnInit(1);  // this station sends and holds slot 0
            localPlayerIndex = 0;
            stage.resetActorBy(0);
            stage.setActorTypeNameBy(0, localPlayerName);
            Actor& actor = stage.actorPool[0];
            std::snprintf(actor.name, sizeof actor.name, "%s", localPlayerName);
            actor.actorType = 0;
        } else if (network) {
            pnInit(0);  // receive only until the host gives this station its slot
            // takePlayerSlot waits for this -1: it fills in the slot once sending is enabled, and
            // does nothing while an index is already set.
            localPlayerIndex = -1;
            gameSettings.map = -1;
            nextMapIndex = -1;
            nextGameType = -1;
        } else {
            sessionClosed = 0;
            gameSettings.useCustomMaps = 1;
            localPlayerIndex = 0;
            stage.setActorTypeNameBy(0, localPlayerName);
            stage.localActorIndex = 0;
            rankingPinned = 0;
        }
        if (network) {
            sendTimer = 0.0f;
            gapIndicatorTimer = 0.0f;
            rankingPinned = 1;
        }
        noSendTimer = 0.0f;
        isSkirmishWon = 0;
        stageInfoWaitTime = 0.0f;
        // The reset below reads the stage's start point, so it has to wait for a call made with
        // the stage loaded.
        return;
    }

    // The reset of every battle, after each loading.
    playTime = 0;
    playTimeFraction = 0.0f;
    // sendBattleMessages counts this down, so the first periodic status goes out three seconds
    // into the battle.
    statusTimer = 3.0f;
    freeCamera.position = stage.startPoint.position;
    freeCamera.pitch = stage.startPoint.pitch;
    freeCamera.yaw = stage.startPoint.yaw;
    // Replaces whatever the last battle left in the working presets.
    for (int i = 0; i < kCameraPresetCount; ++i) workingCameraPresets[i] = cameraPresets[i];
    viewMode = 1;
    stage.setCameraActorBy(-1);
    followedPlayer = -1;
    followHold = 0;
    presetHold = 0;
    playbackCameraHold = 0;
    isLocalActorPlaced = 0;
    timeSync.getFrameTime();  // the loading time is no frame
    menuCursorX = glWindowGetWidth() / 2;
    menuCursorY = glWindowGetHeight() / 2;
    setEffectVolumeBy(soundSettings.effectVolume);
    setMusicVolumeBy(soundSettings.musicVolume);
    // Makes placeLocalActor build the player's actor type again at the first placement of this
    // battle; later placements reuse it.
    isLocalActorTypeSet = 0;
    joinRequested = 0;
    // While hasEntered is clear, processMissionRespawns holds the computer mechs back. The range
    // test skips a station that still has no slot (-1).
    if (localPlayerIndex >= 0 && localPlayerIndex < Stage::kActorCount)
        stage.actorPool[localPlayerIndex].hasEntered = 0;
    setLocalPlayerTeamBy(-1);
    requestedViewMode = viewMode;
    spectatorPreset = -1;
    localRank = -1;
    resetScores();
    resetMessageLogBy(60.0f);
    chatMode = 0;
    // With chatMode back at 0, processChat would no longer close a line left open by the last
    // battle, so it is closed here.
    if (textEntryActive) closeGameTextEntry();
    chatGuardTimer = 0.0f;
    // processJoining and processMissionRespawns both stand still while this is set.
    resultPhase = 0;
    resultTimer = 0.0f;
    gameEnded = 0;
    leaveTimer = 0.0f;
    resetTeamSlots();
    messageBoxTimer = 0.0f;
}
