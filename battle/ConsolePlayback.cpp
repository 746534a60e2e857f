// The replay of auto-play files: each frame applies the recorded battle messages whose time has
// come through the receiver, steps the world, picks whom the camera follows and draws. Nothing
// is sent or recorded, and no local player is simulated.
#include "battle/ConsolePlayback.h"

#include <cmath>

#include "battle/BattleKeys.h"
#include "battle/BattleMessage.h"
#include "battle/CameraMath.h"
#include "engine/GlWindow.h"
#include "engine/Input.h"
#include "engine/MathFunction.h"
#include "engine/Music.h"
#include "shell/DefaultKeys.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "world/Console.h"
#include "world/ConsoleFiles.h"
#include "world/GameSettings.h"

namespace {
constexpr float kSlowMotion = 0.05f;
constexpr float kFollowSeconds = 14.0f;
constexpr float kPresetSeconds = 7.0f;
constexpr float kScoreBoardSeconds = 5.0f;
constexpr float kMessageLogSeconds = 60.0f;
// A recorded clock past a day is no recording of a battle: the file is damaged there.
constexpr float kLastRecordClock = 86400.0f;
// A round of the list that showed less than this (files cut short, or holding no battle) is
// not played again: the viewer would watch little but the loading between its files.
constexpr float kShortestRepeatedRound = 10.0f;

void countDown(float& timer, float seconds) {
    timer -= seconds;
    if (timer < 0.0f) timer = 0.0f;
}

void toStartPoint(Console& c) {
    c.freeCamera.position = c.stage.startPoint.position;
    c.freeCamera.pitch = c.stage.startPoint.pitch;
    c.freeCamera.yaw = c.stage.startPoint.yaw;
}

void setUpPlayback(Console& c) {
    c.stopRecording();  // a replay records nothing
    toStartPoint(c);
    for (int i = 0; i < kCameraPresetCount; ++i) c.workingCameraPresets[i] = c.cameraPresets[i];
    c.viewMode = 1;
    c.stage.setCameraActorBy(-1);
    c.followedPlayer = -1;
    c.followHold = 0;
    c.presetHold = 0;
    c.playbackCameraHold = 0;
    c.isLocalActorPlaced = 0;
    c.timeSync.getFrameTime();  // the loading time is no frame
    menuCursorX = glWindowGetWidth() / 2;
    menuCursorY = glWindowGetHeight() / 2;
    c.followTimer = 0.0f;
    c.presetTimer = 0.0f;
    c.emblemUpdateTimer = 0.0f;
    c.playTime = 0;
    c.playTimeFraction = 0.0f;
    c.autoPlayClock = 0.0f;
    c.playbackClock = 0.0f;
    c.resetMessageLogBy(kMessageLogSeconds);
}

// Keys and mouse into the frame's commands (the free flight, the choices of player and preset,
// slow motion, skip, the ranking board, leaving) and the overlay modes.
void readPlaybackInput(Console& c, float t) {
    c.clearCommands();
    ConsoleCommands& k = c.commands;
    readMovementKeys(k);
    k.slowMotion = keyHeld(keys.space);
    k.skipRequest = keyHeld(keys.enter);
    if (leftClick) {
        k.nextPlayer = 1;
        c.followHold = 1;
    }
    if (rightClick) {
        k.nextPreset = 1;
        c.presetHold = 1;
        k.cameraReset = 1;
    }
    static constexpr int kKeyOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    for (int digit : kKeyOrder) {
        if (!keyPressed(keys.numpad[digit])) continue;
        c.viewMode = digit;
        c.presetHold = 1;
        k.cameraReset = 1;
    }
    k.digitKey = pressedPlayerDigit(keyPressed(keys.leftShift));

    readOverlayModeKey(c);
    // The cursor's offset from the window centre turns the camera.
    readCursorTurn(k, t);

    if (actionPressed(ACTION_CALL_MENU) && !(c.chatGuardTimer > 0.0f)) k.menuRequest = 1;
}

// Whether the round of the list that this file ends is to be played again; the next round
// starts its count afresh.
bool roundGoesOn(Console& c) {
    c.autoPlayRoundSeconds += static_cast<float>(c.playTime) + c.playTimeFraction;
    if (c.commands.skipRequest) c.autoPlayRoundSkipped = 1;
    if (++c.autoPlayRoundFiles < c.autoPlayCount) return true;
    const bool watched = c.autoPlayRoundSkipped || c.autoPlayRoundSeconds >= kShortestRepeatedRound;
    c.autoPlayRoundSeconds = 0.0f;
    c.autoPlayRoundFiles = 0;
    c.autoPlayRoundSkipped = 0;
    return watched;
}

// The end of the current file: the next one of the list is loaded, or the list is over.
PlaybackFileEnd endOfFile(Console& c) {
    if (!roundGoesOn(c)) {
        launchWarpActive = 0;
        return PlaybackFileEnd::leave;
    }
    if (isRandomOrder) {
        c.autoPlayIndex = c.autoPlayCount > 0 ? drawRandomBelow(c.autoPlayCount) : 0;
    } else {
        ++c.autoPlayIndex;
        if (c.autoPlayIndex >= c.autoPlayCount) {
            if (!isLooping) {
                launchWarpActive = 0;
                return PlaybackFileEnd::leave;
            }
            c.autoPlayIndex = 0;
        }
    }
    if (c.autoPlayFile) std::fclose(c.autoPlayFile);
    c.autoPlayFile = nullptr;
    c.stage.resetPlayers();
    c.stage.resetPlayState();
    c.mode = 1;
    c.modeFrameCount = 0;
    return PlaybackFileEnd::next;
}

void choosePlayer(Console& c) {
    Pool<Actor, Stage::kActorCount>& actors = c.stage.actorPool;
    const ConsoleCommands& k = c.commands;
    const int n = actors.count;
    if (n < 1) {
        c.followedPlayer = -1;
    } else if (k.digitKey >= 0) {
        const int d = k.digitKey;
        if (actors.isUsed(d) && actors[d].team >= 0) {
            c.followedPlayer = d;
            c.playbackCameraHold = 0;
            c.followHold = 1;
        }
    } else if (k.nextPlayer) {
        int next = -1;
        for (int i = c.followedPlayer + 1; i < n; ++i) {
            if (actors.isUsed(i) && actors[i].hasEntered) {
                next = i;
                break;
            }
        }
        if (next >= 0) {
            c.followedPlayer = next;
            c.playbackCameraHold = 0;
        } else {
            // Past the last player: the free camera at the start point, kept until a player
            // is chosen again.
            c.followedPlayer = -1;
            c.cameraMode = 0;
            c.playbackCameraHold = 1;
            toStartPoint(c);
        }
    } else if ((c.playbackCameraHold == 0 && c.followedPlayer < 0) || c.followedPlayer >= n ||
               c.followTimer > kFollowSeconds) {
        const int pick = drawRandomBelow(n);
        if (actors.isUsed(pick)) {
            c.followedPlayer = pick;
            c.followTimer = 0.0f;
        } else {
            c.followedPlayer = -1;
        }
    }

    if (k.nextPreset) {
        c.viewMode = (c.viewMode + 1) % kCameraPresetCount;
    } else if (c.presetTimer > kPresetSeconds) {
        c.viewMode = camera::randomPreset();
        c.presetTimer = 0.0f;
    }
}
}  // namespace

// A file ends at its end, on a record cut short or on a clock that is no time.
PlaybackFileEnd applyPlaybackRecords(Console& c) {
    while (!(c.autoPlayClock > c.playbackClock)) {
        AutoPlayRecord record;
        const bool read = readAutoPlayRecordFrom(c.autoPlayFile, record);
        const bool usable = read && std::isfinite(record.clock) && record.clock <= kLastRecordClock;
        if (!usable || c.commands.skipRequest) return endOfFile(c);
        c.autoPlayClock = record.clock;
        // The reader took 64 message bytes whatever the length says; the receiver ignores a
        // record of another length and a slot outside the players'.
        c.receiveBattleMessageBy(record.slot, record.length, record.message);
    }
    return PlaybackFileEnd::none;
}

int playAutoPlayFrame(Console& c) {
    if (c.modeFrameCount == 0) setUpPlayback(c);

    const float t = c.updateFrameTime();
    c.playTimeFraction += t;
    if (c.playTimeFraction > 1.0f) {
        const int whole = static_cast<int>(c.playTimeFraction);
        c.playTime += whole;
        c.playTimeFraction -= static_cast<float>(whole);
    }

    readPlaybackInput(c, t);
    bool ending = false;
    if (c.commands.menuRequest) {
        launchWarpActive = 0;
        ending = true;
    }

    countDown(c.messageBoxTimer, t);
    countDown(c.centerMessageTimer, t);
    if (c.emblemUpdateTimer > 0.0f) {
        c.emblemUpdateTimer -= t;
        if (c.emblemUpdateTimer <= 0.0f) {
            c.stage.updateEmblemTexture();
            c.emblemUpdateTimer = 0.0f;
        }
    }

    steerPlaybackCamera(c, t);
    const float p = c.commands.slowMotion ? t * kSlowMotion : t;

    if (!ending) {
        const PlaybackFileEnd end = applyPlaybackRecords(c);
        if (end == PlaybackFileEnd::next) return 1;
        if (end == PlaybackFileEnd::leave) ending = true;
    }

    Stage& stage = c.stage;
    stage.animateBackgroundBy(p);
    stage.processObjects(p);
    stage.processActors(p);
    stage.processBullets(p);
    stage.processEffects(p);
    stage.processItemStateBy(p);

    choosePlayer(c);
    if (!c.followHold) c.followTimer += p;
    if (!c.presetHold) c.presetTimer += p;
    c.playbackClock += p;

    for (int slot = 0; slot < stage.actorPool.count; ++slot) {
        Actor& a = stage.actorPool[slot];
        if (!a.killPending) continue;
        c.announceKillBy(slot, a.lastAttacker);
        a.killPending = 0;
    }
    c.ageMessagesBy(t);
    if (c.commands.showScore) c.messageBoxTimer = kScoreBoardSeconds;
    // A replayed restart countdown runs down with the replay; the host's messages restart the
    // battle.
    if (c.restartCountdown > 0.0f) countDown(c.restartCountdown, p);

    c.cameraMode = c.followedPlayer >= 0 ? 1 : 0;
    placePlaybackCamera(c, t);
    ++c.modeFrameCount;

    renderPlayback(c);

    if (!ending) return 4;
    if (c.autoPlayFile) std::fclose(c.autoPlayFile);
    c.autoPlayFile = nullptr;
    stopMusic();
    return 0;
}
