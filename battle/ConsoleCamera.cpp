// The battle camera: where it is and what it looks at each frame. The player's cockpit, chase
// and far views, the result view, the killer view after the followed mech fell, the
// spectator's camera that follows other players, and the free-flying camera.
#include <algorithm>
#include <cmath>

#include "battle/CameraMath.h"
#include "engine/GlWindow.h"
#include "engine/MathFunction.h"
#include "engine/Matrix4.h"
#include "net/PacketChannel.h"
#include "world/Console.h"

using camera::clampTo;
using camera::insideArea;
using camera::turned;
using camera::turnedInYaw;
using camera::unitOf;

namespace {
constexpr float kMoveSpeed = 2000.0f;  // world units a second
constexpr float kWallKeep = 300.0f;    // a chase camera keeps this far from what is behind it
constexpr float kFreeCameraRadius = 500.0f;
constexpr float kPitchLimit = 890.0f;
constexpr float kFollowSeconds = 14.0f;
constexpr float kPresetSeconds = 7.0f;
constexpr int kResultViewMode = 9;
// The result view's sides, turns added to its yaw: the preset's own, the opposite one, the two
// across, then the four between.
constexpr float kResultSides[8] = {0.0f, 1800.0f, 900.0f, 2700.0f, 450.0f, 3150.0f, 1350.0f, 2250.0f};
constexpr float kResultNear = 2.0f;     // nearer than this many radii the subject fills the view
constexpr float kBodyRadii = 1.4f;      // a mech's body reaches this many radii from its position
constexpr float kLensKeepRadii = 2.0f;  // a mech nearer the lens than this fills the view
constexpr float kLensClearance = 150.0f;  // room the lens needs before the near plane cuts a wall

float clampPitch(float pitch) { return pitch < -kPitchLimit ? -kPitchLimit : (pitch > kPitchLimit ? kPitchLimit : pitch); }

Vector3 cameraToward(Stage& stage, const Vector3& from, const Vector3& to) {
    return camera::towardKeeping(stage, from, to, kWallKeep);
}

// The actor's head point: where its head model sits, or its position without one.
Vector3 eyePointOf(const Actor& a) {
    const Unit& head = a.units[MODEL_HEAD];
    if (head.partCount > 0 && head.parts) {
        const Matrix4& m = head.parts[0].matrix;
        return {m.m[12], m.m[13], m.m[14]};
    }
    return a.current.position;
}

// The sight point of the actor's current weapon: the weapon's cockpit offset through the
// matrix of the arm part that carries it. The pivot when the actor has no such weapon.
Vector3 sightPointOf(const Stage& stage, const Actor& a, const Vector3& pivot) {
    const int slot = a.weaponSlot;
    if (slot < 0 || slot > 5 || a.actorType < 0 || a.actorType >= Stage::kActorTypeCount) return pivot;
    const ActorType& type = stage.actorType[a.actorType];
    const ActorArmInfo* arm = stage.actorArmInfo.find(type.partIndex[2]);
    const ActorItemInfo* item = stage.actorItemInfo.find(a.weaponItemIndex);
    const Unit& armModel = a.units[MODEL_ARM];
    if (!arm || !item || !armModel.parts) return pivot;
    const int variant = a.detailLevel == 1 ? 1 : 0;
    const int mountWord = slot == 4 ? armWord::rightShoulderMount
                                    : (slot == 5 ? armWord::leftShoulderMount : armWord::gunMount);
    const int part = arm->intAt(mountWord + variant);
    if (part < 0 || part >= armModel.partCount) return pivot;
    const int view = a.weaponView >= 0 && a.weaponView <= 2 ? a.weaponView : 0;
    const int offsetWord = (slot == 5 ? itemWord::secondCockpitOffset : itemWord::cockpitOffset) + 3 * view;
    return transformPointBy(armModel.parts[part].matrix, item->vectorAt(offsetWord));
}

// Another living mech that stands at the lens, or in front of the subject as the camera sees
// them (their bodies' discs overlap on the screen).
bool mechHidesSubject(const Pool<Actor, Stage::kActorCount>& actors, const Actor& subject, const Vector3& eye) {
    const Vector3 toSubject = subject.current.position - eye;
    const float subjectDistance = toSubject.length();
    Vector3 ahead{};
    if (!unitOf(toSubject, ahead)) return false;
    const float subjectSize = std::asin(std::min(1.0f, kBodyRadii * subject.radius / subjectDistance));
    for (int i = 0; i < actors.count; ++i) {
        const Actor& m = actors[i];
        if (!actors.isUsed(i) || &m == &subject || !m.isAlive()) continue;
        const Vector3 toMech = m.current.position - eye;
        const float distance = toMech.length();
        if (distance < kLensKeepRadii * m.radius) return true;
        if (distance >= subjectDistance) continue;
        Vector3 way{};
        if (!unitOf(toMech, way)) return true;
        const float apart = std::acos(clampTo(dotProduct(ahead, way), -1.0f, 1.0f));
        if (apart < std::asin(std::min(1.0f, kBodyRadii * m.radius / distance)) + subjectSize) return true;
    }
    return false;
}

// A surface so near the lens that the near plane would cut into it.
bool lensTouchesWorld(Stage& stage, const Vector3& eye) {
    Vector3 end{};
    Vector3 slide{};
    float remaining = 0.0f;
    float plane[4] = {};
    return stage.moveSphereBy(kLensClearance, eye, Vector3::zero, kLensClearance, 0.0f, end, slide, remaining, plane,
                              nullptr) != 0;
}
}  // namespace

void Console::controlCamera() {
    cameraMode = isLocalActorPlaced ? 1 : 0;  // the HUD shows the own panel and crosshair by it
    stage.setCameraActorBy(isLocalActorPlaced && viewMode == 1 ? localPlayerIndex : -1);
    ConsoleCommands& c = commands;
    if (c.cameraReset)
        for (int i = 0; i < kCameraPresetCount; ++i) workingCameraPresets[i] = cameraPresets[i];

    float step = frameTime * kMoveSpeed;
    if (step > stage.collisionVolume.margin) step = stage.collisionVolume.margin;
    const float turn = glWindowGetFov() * (1.0f / 60.0f) * frameTime * 75.0f;  // a narrow zoom turns finely

    if (isLocalActorPlaced) {
        if (playKind != 0 && !pnIsSendEnabled()) return;
        if (resultPhase && rankOrder[0] != localPlayerIndex && viewMode >= 0 && viewMode < kCameraPresetCount) {
            workingCameraPresets[viewMode].pitch -= turn * c.pitchDelta;
            workingCameraPresets[viewMode].yaw -= turn * c.turnDelta;
        }
        if (resultPhase || gameEnded) {
            c.fireHeld = 0;
            c.firePressed = 0;
            c.weaponSlot = -1;
            c.previousWeapon = 0;
            c.nextWeapon = 0;
        }
        if (c.moveUp) {
            c.fixedAltitude = 1;
            c.moveForward = 1;
            c.moveBackward = 0;
        }
        if (c.moveDown) {
            c.fixedAltitude = 1;
            c.moveBackward = 1;
            c.moveForward = 0;
        }
        stage.setActorControlBy(localPlayerIndex, c.moveForward, c.moveBackward, c.stepLeft, c.stepRight,
                                turn * c.pitchDelta, turn * c.turnDelta, c.fireHeld, c.fixedAltitude, c.booster,
                                c.weaponSlot, c.previousWeapon, c.nextWeapon);
        return;
    }

    freeCameraMove = Vector3::zero;
    if (spectatorPreset >= 0 && followedPlayer >= 0) {
        if (spectatorPreset != 2 && spectatorPreset < kCameraPresetCount) {
            workingCameraPresets[spectatorPreset].yaw += c.turnDelta;
            workingCameraPresets[spectatorPreset].pitch += c.pitchDelta;
        }
        return;
    }

    int bits = 0;
    if (c.stepLeft) bits |= 1;
    if (c.stepRight) bits |= 16;
    if (!c.fixedAltitude) {
        if (c.moveForward) bits |= 256;
        if (c.moveBackward) bits |= 4096;
    }
    Vector3 move{};
    if (bits) {
        int sideways = 0;
        switch (bits) {
        case 1: sideways = -2700; break;
        case 16: sideways = -900; break;
        case 257: sideways = -3150; break;
        case 272: sideways = -450; break;
        case 4096: sideways = -1800; break;
        case 4097: sideways = -2250; break;
        case 4112: sideways = -1350; break;
        default: break;
        }
        move = turned(turnedInYaw({0.0f, 0.0f, -step}, static_cast<float>(sideways)), freeCamera.pitch,
                      freeCamera.yaw);
    }
    if (c.moveUp || (c.fixedAltitude && c.moveForward)) move.y += step;
    if (c.moveDown || (c.fixedAltitude && c.moveBackward)) move.y -= step;
    if (c.booster) move *= 3.0f;
    freeCameraMove = move;

    freeCamera.pitch = clampPitch(freeCamera.pitch - turn * c.pitchDelta);
    float yaw = std::fmod(freeCamera.yaw + turn * c.turnDelta, 3600.0f);
    if (yaw < 0.0f) yaw += 3600.0f;
    freeCamera.yaw = yaw;
}

void Console::markChaseSubject() {
    for (int i = 0; i < stage.actorPool.count; ++i) stage.actorPool[i].isChaseSubject = 0;
    int subject = -1;
    if (isLocalActorPlaced && viewMode == 2)
        subject = localPlayerIndex;
    else if (!isLocalActorPlaced && followedPlayer >= 0 && spectatorPreset == 2)
        subject = followedPlayer;
    if (stage.actorPool.isUsed(subject)) stage.actorPool[subject].isChaseSubject = 1;
}

void Console::chooseSpectatorView() {
    Pool<Actor, Stage::kActorCount>& actors = stage.actorPool;
    // A followed player who became a spectator, or left, is followed no more.
    if (followedPlayer >= 0 && (!actors.isUsed(followedPlayer) || actors[followedPlayer].team < 0))
        followedPlayer = -1;

    const ConsoleCommands& c = commands;
    if (c.digitKey >= 0 && actors.isUsed(c.digitKey) && actors[c.digitKey].team >= 0) {
        followedPlayer = c.digitKey;
        if (spectatorPreset < 0) spectatorPreset = 1;
        followTimer = 0.0f;
        followHold = 1;
    } else if (actors.count > 0 && (c.nextPlayer || followTimer > kFollowSeconds)) {
        int next = -1;
        for (int i = followedPlayer + 1; i < actors.count; ++i) {
            if (actors.isUsed(i) && actors[i].team >= 0) {
                next = i;
                break;
            }
        }
        followTimer = 0.0f;
        if (next >= 0) {
            followedPlayer = next;
            if (spectatorPreset < 0) spectatorPreset = 1;
        } else {
            // After the last player the free camera starts over at the map's start point.
            followedPlayer = -1;
            freeCamera.position = stage.startPoint.position;
            freeCamera.pitch = stage.startPoint.pitch;
            freeCamera.yaw = stage.startPoint.yaw;
        }
    }

    if (followedPlayer >= 0) {
        if (c.nextPreset) {
            spectatorPreset = (spectatorPreset + 1) % kCameraPresetCount;
        } else if (!presetHold && presetTimer > kPresetSeconds) {  // a chosen preset stays
            spectatorPreset = camera::randomPreset();
            presetTimer = 0.0f;
        }
    }
    if (!followHold) followTimer += frameTime;
    if (!presetHold) presetTimer += frameTime;
}

void Console::placeCamera() {
    Pool<Actor, Stage::kActorCount>& actors = stage.actorPool;
    FreeCamera& cam = freeCamera;
    const Vector3 up{0.0f, 1.0f, 0.0f};

    // The killer view: behind the fallen mech's head, looking toward the one that got it. False
    // when the actor has no killer to look at.
    auto killerView = [&](const Actor& a) {
        if (!actors.isUsed(a.lastAttacker)) return false;
        const Vector3 eye = eyePointOf(a);
        const Vector3 attacker = actors[a.lastAttacker].current.position;
        Vector3 u{};
        if (unitOf(attacker - eye, u)) cam.position = cameraToward(stage, eye, eye - u * (2.0f * a.radius));
        lookAtPoint += (attacker - lookAtPoint) * 0.5f;
        const Vector3 direction = lookAtPoint - cam.position;
        if (unitOf(direction, u)) cam.direction = direction;
        return true;
    };
    auto lookAtDirection = [&] {
        Vector3 u{};
        if (unitOf(lookAtPoint - cam.position, u)) cam.direction = u;
        cam.up = up;
    };
    // The chase view of a preset; the result view pivots on the position itself.
    auto chaseView = [&](const Actor& a, const CameraPreset& preset, float pitch, float yaw, bool resultView) {
        const Vector3 pivot =
            resultView ? a.current.position : a.current.position + turned({0.0f, a.radius * 0.85f, 0.0f}, pitch, yaw);
        const Vector3 target = pivot + turned({0.0f, 0.0f, -preset.distance - kWallKeep}, pitch, yaw);
        cam.position = cameraToward(stage, pivot, target);
        cam.direction = turned({0.0f, 0.0f, 1.0f}, pitch, yaw);
        cam.up = turned(up, pitch, yaw);
    };
    // The result view looks level at the subject from the preset's side. Another mech in front
    // of the subject or at the lens, a wall that pulls the camera into the subject, or a surface
    // touching the lens would hide the battle's end: then the camera looks from the first clear
    // side of eight around the subject, and keeps that side while it stays clear. With no side
    // clear it takes the roomiest, and as a last resort stays a radius out (never past what it
    // hit).
    auto resultView = [&](const Actor& a, const CameraPreset& preset, float pitch, float yaw) {
        const Vector3 pivot = a.current.position;
        struct Side {
            FreeCamera cam;
            float turn, room;
            bool clear, open;
        };
        auto look = [&](float turn) {
            chaseView(a, preset, pitch, yaw + turn, true);
            Side side{cam, turn, (cam.position - pivot).length(), false, false};
            side.open = !mechHidesSubject(actors, a, cam.position) && !lensTouchesWorld(stage, cam.position);
            side.clear = side.open && side.room >= kResultNear * a.radius;
            return side;
        };
        Side best = look(resultViewSide);
        if (!best.clear) {
            for (float turn : kResultSides) {
                if (turn == resultViewSide) continue;
                const Side side = look(turn);
                if (side.clear) {
                    best = side;
                    break;
                }
                if (side.open > best.open || (side.open == best.open && side.room > best.room)) best = side;
            }
        }
        cam = best.cam;
        resultViewSide = best.turn;
        if (best.room >= a.radius) return;
        Vector3 out{};
        if (!unitOf(cam.direction * -1.0f, out)) return;
        const Vector3 rim = pivot + out * a.radius;
        Vector3 hit{};
        cam.position = stage.getLineHitBy(pivot, rim, hit) ? hit : rim;
    };
    auto presetAngles = [](const CameraPreset& preset, const Actor& a, float& pitch, float& yaw) {
        pitch = clampPitch(preset.pitch + (preset.isPitchAbsolute ? 0.0f : a.current.pitch));
        yaw = preset.yaw + (preset.isYawAbsolute ? 0.0f : a.current.yaw);
    };

    const bool localValid = localPlayerIndex >= 0 && localPlayerIndex < Stage::kActorCount;
    if (!resultPhase) resultViewSide = 0.0f;  // each result view starts from the preset's side
    if (isLocalActorPlaced && localValid) {
        viewMode = resultPhase ? kResultViewMode : requestedViewMode;
        const Actor* a = &actors[localPlayerIndex];
        if (resultPhase) {
            const bool timeLimitEnd = timeLimit > 0 && stage.missionTime >= 60 * timeLimit;
            const int fallen = stage.lastKilledActorIndex;
            if (!timeLimitEnd && 10.0f - resultTimer < 2.0f && actors.isUsed(fallen) &&
                actors[fallen].lifeState == LIFE_DESTROYED) {
                a = &actors[fallen];
            } else {
                const Actor* leader = getLeaderActorPtr();
                a = leader && leader->isAlive() ? leader : &actors[localPlayerIndex];
            }
        }
        if (!(!a->isAlive() && a->lastAttacker >= 0 && killerView(*a))) {
            const CameraPreset& preset = workingCameraPresets[viewMode % kCameraPresetCount];
            float pitch = 0.0f;
            float yaw = 0.0f;
            presetAngles(preset, *a, pitch, yaw);
            if (preset.kind == 1) {
                lookAtPoint += (a->current.position - lookAtPoint) * 0.5f;
                lookAtDirection();
            } else if (viewMode == 1) {
                const Vector3 pivot = a->current.position + turned({0.0f, a->radius * 0.3f, 0.0f}, pitch, yaw);
                const Vector3 sight = sightPointOf(stage, *a, pivot);
                cam.position = pivot + (sight - pivot) * a->raise;
                cam.direction = turned({0.0f, 0.0f, 1.0f}, pitch, yaw);
                cam.up = turned(up, pitch, yaw);
            } else if (viewMode == kResultViewMode) {
                resultView(*a, preset, pitch, yaw);
            } else {
                chaseView(*a, preset, pitch, yaw, false);
            }
        }
    } else if (followedPlayer >= 0 && spectatorPreset >= 0 && actors.isUsed(followedPlayer)) {
        const Actor& a = actors[followedPlayer];
        const CameraPreset& preset = workingCameraPresets[spectatorPreset % kCameraPresetCount];
        if (!(!a.isAlive() && a.lastAttacker >= 0 && killerView(a))) {
            if (preset.kind == 1) {
                lookAtPoint += (a.current.position - lookAtPoint) * 0.5f;
                Vector3 hit{};
                if (stage.getLineHitBy(cam.position, lookAtPoint, hit))
                    cam.position = a.current.position + turned({0.0f, 0.0f, -a.radius}, a.current.pitch, a.current.yaw);
                lookAtDirection();
            } else if (spectatorPreset == 1) {
                // Two players in view: the followed one and the nearest other living one.
                lookAtPoint = camera::twoPlayerLookAt(actors, followedPlayer, true);
                cam.position = camera::twoPlayerSpot(stage, a.current.position, a.radius, lookAtPoint, true, kWallKeep);
                lookAtDirection();
            } else {
                float pitch = 0.0f;
                float yaw = 0.0f;
                presetAngles(preset, a, pitch, yaw);
                chaseView(a, preset, pitch, yaw, false);
            }
        }
    } else {
        Vector3 end{};
        Vector3 slide{};
        float remaining = 0.0f;
        float plane[4] = {};
        const int hit = stage.moveSphereBy(kFreeCameraRadius, cam.position, freeCameraMove, kFreeCameraRadius, 0.0f,
                                           end, slide, remaining, plane, nullptr);
        const Vector3 at = hit ? end + slide : end;
        cam.position = insideArea(stage, at);
        cam.direction = turned({0.0f, 0.0f, -1.0f}, cam.pitch, cam.yaw);
        cam.up = turned(up, cam.pitch, cam.yaw);
    }
    freeCameraMove = Vector3::zero;

    stage.setCameraBy(cam.position, cam.direction, cam.up, glWindowGetFov(), glWindowGetWidth(), glWindowGetHeight(),
                      glWindowGetNear(), glWindowGetFar(), frameTime);
    stage.setViewRangeBy(stage.viewRange);
}
