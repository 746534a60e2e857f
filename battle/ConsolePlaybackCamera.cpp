// The replay's camera and drawing: the viewer's free flight and preset turns, the four cameras
// (free, orbit, nearest player, fixed position) and the frame with the replay's own HUD.
#include <cmath>
#include <cstdio>

#include "battle/CameraMath.h"
#include "battle/ConsolePlayback.h"
#include "battle/HudDraw.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/Matrix4.h"
#include "engine/TextureManager.h"
#include "shell/InterfaceText.h"
#include "world/Console.h"

using namespace qgl;
using camera::clampTo;
using camera::turned;
using camera::turnedInYaw;
using camera::unitOf;

namespace {
constexpr float kMoveSpeed = 2000.0f;  // world units a second
constexpr float kZoomSpeed = 180.0f;   // degrees a second
constexpr float kWidestFov = 60.0f;
// Angles here are in tenths of a degree, so the view stops at 89 degrees, just short of straight
// up or down.
constexpr float kPitchLimit = 890.0f;
constexpr float kFreeCameraRadius = 500.0f;
constexpr float kWallKeep = 300.0f;  // an orbit camera keeps this far from what is behind it
constexpr int kNearestPreset = 1;
constexpr int kHiddenPreset = 2;  // the followed mech is drawn without its parts in view

float clampPitch(float pitch) { return clampTo(pitch, -kPitchLimit, kPitchLimit); }

// The angle of a direction code of the free flight: the left, right, forward and backward bits.
bool flightAngleOf(int code, int& angle) {
    // Left is 1, right 16, forward 256 and backward 4096, so forward with right is 272 and gives
    // -450, a yaw of 45 degrees from straight ahead. A mix that is not listed returns false and
    // leaves angle as it was.
    switch (code) {
    case 257: angle = -3150; return true;
    case 272: angle = -450; return true;
    case 1: angle = -2700; return true;
    case 16: angle = -900; return true;
    case 4096: angle = -1800; return true;
    case 4097: angle = -2250; return true;
    case 4112: angle = -1350; return true;
    case 256: angle = 0; return true;
    default: return false;
    }
}

void placeFreeCamera(Console& c) {
    FreeCamera& cam = c.freeCamera;
    Stage& stage = c.stage;
    Vector3 end{};
    Vector3 slide{};
    float remaining = 0.0f;
    float plane[4] = {};
    // At a fixed altitude the camera slides along walls only sideways, never up or down them.
    const Vector3* guide = c.commands.fixedAltitude ? &Vector3::unitY : nullptr;
    const int hit = stage.moveSphereBy(kFreeCameraRadius, cam.position, c.freeCameraMove, kFreeCameraRadius, 0.0f, end,
                                       slide, remaining, plane, guide);
    // On a hit the slide is added to the end of the sweep, so the camera runs on along a wall; the
    // clamp then holds it inside the stage's area.
    const Vector3 at = hit ? end + slide : end;
    cam.position = {clampTo(at.x, stage.areaMin.x, stage.areaMax.x), clampTo(at.y, stage.areaMin.y, stage.areaMax.y),
                    clampTo(at.z, stage.areaMin.z, stage.areaMax.z)};
    cam.direction = turned({0.0f, 0.0f, -1.0f}, cam.pitch, cam.yaw);
    cam.up = turned({0.0f, 1.0f, 0.0f}, cam.pitch, cam.yaw);
}

void placeOrbitCamera(Console& c, const Actor& a, const CameraPreset& preset) {
    FreeCamera& cam = c.freeCamera;
    // A preset angle is added to the mech's own unless it is absolute, so the camera either swings
    // with the mech or keeps its heading. Only the sum is clamped, not the stored preset.
    const float pitch = clampPitch(preset.pitch + (preset.isPitchAbsolute ? 0.0f : a.current.pitch));
    const float yaw = preset.yaw + (preset.isYawAbsolute ? 0.0f : a.current.yaw);
    const Vector3 head = a.current.position + turned({0.0f, 0.85f * a.radius, 0.0f}, pitch, yaw);
    // The spot asked for lies kWallKeep beyond the preset distance, the same margin towardKeeping
    // is given: a distance of 1000 asks for a point 1300 behind the head.
    const Vector3 wanted = head + turned({0.0f, 0.0f, -preset.distance - kWallKeep}, pitch, yaw);
    cam.position = camera::towardKeeping(c.stage, head, wanted, kWallKeep);
    cam.direction = turned({0.0f, 0.0f, 1.0f}, pitch, yaw);
    cam.up = turned({0.0f, 1.0f, 0.0f}, pitch, yaw);
}

void lookAtTarget(Console& c) {
    Vector3 unit{};
    // When unitOf finds no direction, the previous one stays.
    if (unitOf(c.lookAtPoint - c.freeCamera.position, unit)) c.freeCamera.direction = unit;
    c.freeCamera.up = {0.0f, 1.0f, 0.0f};
}

// The followed mech and the nearest other one in view from beside the followed one.
void placeNearestCamera(Console& c, int followed) {
    const Actor& a = c.stage.actorPool[followed];
    // The order matters: the spot is worked out from the look-at point, and the direction from
    // both.
    c.lookAtPoint = camera::twoPlayerLookAt(c.stage.actorPool, followed, false);
    c.freeCamera.position = camera::twoPlayerSpot(c.stage, a.current.position, a.radius, c.lookAtPoint, false, kWallKeep);
    lookAtTarget(c);
}

void placeFixedCamera(Console& c, const Actor& a) {
    // Each frame closes half the gap to the mech, so an eighth is left after three frames,
    // whatever their length.
    c.lookAtPoint += (a.current.position - c.lookAtPoint) * 0.5f;
    Vector3 hit{};
    // The camera stays put until something blocks its line to the look-at point, then jumps to one
    // radius behind the mech.
    if (c.stage.getLineHitBy(c.freeCamera.position, c.lookAtPoint, hit))
        c.freeCamera.position = a.current.position + turned({0.0f, 0.0f, -a.radius}, a.current.pitch, a.current.yaw);
    lookAtTarget(c);
}

int followedActorOf(const Console& c) {
    return c.cameraMode == 1 && c.stage.actorPool.isUsed(c.followedPlayer) ? c.followedPlayer : -1;
}

int currentPreset(const Console& c) {
    // A digit key can set viewMode to anything from 0 to 9, and the result indexes the preset
    // arrays, so a value outside them falls back.
    return c.viewMode >= 0 && c.viewMode < kCameraPresetCount ? c.viewMode : kNearestPreset;
}
}  // namespace

void steerPlaybackCamera(Console& c, float t) {
    ConsoleCommands& k = c.commands;
    float step = t * kMoveSpeed;
    if (step > c.stage.viewRange) step = c.stage.viewRange;
    // The turn shrinks with the field of view: at 60 degrees the first two factors make 1, at 30
    // only a half.
    const float turn = glWindowGetFov() * 0.016666668f * t * 50.0f;
    const int preset = currentPreset(c);
    // On a right click this restores the preset being left, since choosePlayer steps viewMode
    // later in the frame; a digit key has already set the new one.
    if (k.cameraReset) c.workingCameraPresets[preset] = c.cameraPresets[preset];

    c.freeCameraMove = Vector3::zero;
    if (c.cameraMode == 0) {
        FreeCamera& cam = c.freeCamera;
        int code = 0;
        if (k.stepLeft) code |= 1;
        if (k.stepRight) code |= 16;
        // Under fixedAltitude, forward and backward raise and lower the camera instead, so they
        // stay out of the code.
        if (!k.fixedAltitude) {
            if (k.moveForward) code |= 256;
            if (k.moveBackward) code |= 4096;
        }
        Vector3 move{};
        if (code != 0) {
            move = {0.0f, 0.0f, -step};
            int angle = 0;
            if (flightAngleOf(code, angle)) move = turnedInYaw(move, static_cast<float>(angle));
            move = turned(move, cam.pitch, cam.yaw);
        }
        // Added after the turn into the camera's frame, so this part stays vertical in the world
        // whatever the pitch.
        if (k.moveUp || (k.fixedAltitude && k.moveForward)) move.y += step;
        if (k.moveDown || (k.fixedAltitude && k.moveBackward)) move.y -= step;
        c.freeCameraMove = move;
        cam.pitch = clampPitch(cam.pitch - turn * k.pitchDelta);
        // Yaw wraps at a full turn: 3590 + 20 becomes 10, and 5 - 20 becomes -15, then 3585.
        float yaw = std::fmod(cam.yaw + turn * k.turnDelta, 3600.0f);
        if (!std::isfinite(yaw)) yaw = 0.0f;
        if (yaw < 0.0f) yaw += 3600.0f;
        cam.yaw = yaw;
    } else if (preset != kHiddenPreset) {
        c.workingCameraPresets[preset].yaw += k.turnDelta;
        c.workingCameraPresets[preset].pitch += k.pitchDelta;
    }

    float fov = glWindowGetFov() + t * kZoomSpeed;
    if (fov > kWidestFov) fov = kWidestFov;
    glWindowSetFovBy(fov);
}

void placePlaybackCamera(Console& c, float t) {
    const int followed = followedActorOf(c);
    if (followed < 0) {
        placeFreeCamera(c);
    } else {
        const Actor& a = c.stage.actorPool[followed];
        const int preset = currentPreset(c);
        const CameraPreset& values = c.workingCameraPresets[preset];
        if (preset == kNearestPreset)
            placeNearestCamera(c, followed);
        else if (values.kind == 1)
            placeFixedCamera(c, a);
        else
            placeOrbitCamera(c, a, values);
    }
    // choosePlayer may have picked a player after the move was set; clearing it here keeps it from
    // being flown later.
    c.freeCameraMove = Vector3::zero;
    FreeCamera& cam = c.freeCamera;
    c.stage.setCameraBy(cam.position, cam.direction, cam.up, glWindowGetFov(), glWindowGetWidth(), glWindowGetHeight(),
                        glWindowGetNear(), glWindowGetFar(), t);
}

void renderPlayback(Console& c) {
    Stage& stage = c.stage;
    if (textureManager) textureManager->resetCounters();
    c.viewVolume.resetCounters();
    glClearDepth(1.0);
    if (stage.fogFlag == 1) {
        glClearColor(stage.fogColor.red, stage.fogColor.green, stage.fogColor.blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glWindowSetProjectionBy(1, 1.0f);
    c.viewVolume.setMatricesBy(&stage.cameraProjectionMatrix, &stage.cameraViewMatrix);
    c.viewVolume.clear();

    const int followed = followedActorOf(c);
    // The followed player may have changed since the last frame, so the mark is cleared on every
    // slot before one is set.
    for (int i = 0; i < stage.actorPool.count; ++i) stage.actorPool[i].isChaseSubject = 0;
    if (followed >= 0 && c.viewMode == kHiddenPreset) stage.actorPool[followed].isChaseSubject = 1;

    const float far = glWindowGetFar();
    stage.renderBackground(far);
    stage.processRenderingBy(c.viewVolume, far);
    stage.renderObjects(c.viewVolume);
    stage.renderActors(c.viewVolume, 0);
    stage.renderBullets(c.viewVolume);
    stage.renderEffects(c.viewVolume);
    stage.renderItems(c.viewVolume);
    // Fog is on only for renderBy: the background call comes before it, and it is off again before
    // the HUD.
    if (stage.fogFlag == 1) {
        stage.setFogBy(stage.fogColor, stage.fogDensity, stage.fogStart, stage.fogEnd);
        glEnable(GL_FOG);
    }
    c.viewVolume.renderBy(c.renderMode, stage.missionTimeFraction);
    glDisable(GL_FOG);

    glWindowSetProjectionBy(0, 1.0f);
    beginHudDrawing();
    if (!c.screenshotMode) {
        c.drawPlayerMarkers();
        if (c.hiddenMessageBox == 0 && c.messageBoxTimer > 0.0f) c.drawMessageLog();
        if (followed >= 0) {
            c.spectatorPreset = c.viewMode;
            c.drawSpectatorPreset();
        }
        // The clock blinks, showing for the first half of each second of play; 125 seconds read
        // 02:05.
        if (c.playTimeFraction < 0.5f) {
            char text[16];
            setHudColor(1, 1, 1, 1);
            c.drawIconBy(526, 16, 2);
            std::snprintf(text, sizeof text, "%02d:%02d", c.playTime / 60, c.playTime % 60);
            setTextColor(1, 1, 1, 1);
            drawTextBySize(550, 16, text, 16);
        }
        c.drawCameraTarget();
        if (c.commands.showScore) c.drawRankingBoard();
    }
    // Stands outside the screenshotMode test, so the centre message is drawn even when the rest of
    // the HUD is hidden.
    if (c.restartCountdown > 0.0f || c.centerMessageTimer > 0.0f) c.drawCenterMessage();
}
