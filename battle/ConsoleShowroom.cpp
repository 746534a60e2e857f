// The showroom: one mech in empty space over a sky-blue background inside a line-grid sphere,
// driven by the keyboard and mouse directly, seen by an orbit camera, its parts and items
// swapped by the viewer. Nothing is sent and no HUD is drawn.
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/TextureManager.h"
#include "world/Console.h"
#include "world/VirtualKeys.h"

using namespace qgl;

namespace {
// In tenths of a degree, so the orbit stops at 89 degrees, one short of straight above or below.
constexpr float kPitchLimit = 890.0f;
constexpr float kTurnSpeed = 750.0f;  // tenths of a degree a second
constexpr float kZoomRate = 0.6f;
constexpr float kNearest = 500.0f;
// The same as the grid's radius, so even at full zoom-out the camera is no further from the mech
// than the sphere's lines.
constexpr float kFarthest = 10000.0f;
constexpr float kResetDistance = 2000.0f;
constexpr float kControlFactor = 100.0f;
constexpr float kGridRadius = 10000.0f;
constexpr int kGridPitchStep = 100;
constexpr int kGridYawStep = 150;
const PackedColor kGridColor = packedColorWhite;

// Turned by a pitch about the x direction, then by a yaw about the y direction (tenths of a degree).
Vector3 turned(Vector3 v, float pitch, float yaw) {
    // The cast drops the fraction of a tenth for this rotation only. The camera's own angles stay
    // floats, so small turns still add up over several frames.
    v.rotateBy(1, static_cast<int>(pitch));
    v.rotateBy(2, static_cast<int>(yaw));
    return v;
}

int held(int vk) { return isVirtualKeyDown(vk) ? 1 : 0; }

// Null when the slot is out of range or not in use; the callers test for it, and the camera and
// grid then fall back to the origin.
Actor* showroomActor(Console& c) {
    const int slot = c.localPlayerIndex;
    return slot >= 0 && slot < Stage::kActorCount && c.stage.isActorUsedBy(slot) ? &c.stage.actorPool[slot] : nullptr;
}
}  // namespace

// One frame: input, control of the mech, camera and part changes, simulation, drawing. It returns
// 3 to go on and 0 when the menu was requested, though that frame is still simulated and drawn in
// full.
int Console::runShowroomFrame() {
    Stage& s = stage;
    // The set-up runs only while the counter is 0; the increment near the end of the frame keeps
    // it from running again until the counter is reset.
    if (modeFrameCount == 0) {
        localPlayerIndex = 0;
        freeCamera.pitch = 0.0f;
        freeCamera.yaw = 0.0f;
        // Zooming changes the distance in these working copies, so the presets themselves keep
        // their values for the next visit.
        for (int i = 0; i < kCameraPresetCount; ++i) workingCameraPresets[i] = cameraPresets[i];
        viewMode = 0;
        timeSync.getFrameTime();
        // readShowroomInput measures the mouse from the window's centre, so without this the first
        // frame would take the cursor's old place as a sudden turn.
        moveCursor(glWindowGetWidth() / 2, glWindowGetHeight() / 2);
        // The mech is seen from outside, whatever view range the last stage left; a play
        // started without its mech gets the one of the local player's set-up, when there is one.
        s.setCameraActorBy(-1);
        s.setViewRangeBy(glWindowGetFar());
        if (!s.isActorUsedBy(localPlayerIndex) && s.actorType[localPlayerIndex].isUsed) s.respawnLocalActor();
    }

    readShowroomInput();
    const float t = updateFrameTime();
    const ConsoleCommands& c = commands;
    Actor* a = showroomActor(*this);
    // Mouse offsets are scaled by the frame time: 5 pixels in a frame of 0.02 s give 100 * 0.02 *
    // 5 = 10.
    if (a)
        s.setActorControlBy(localPlayerIndex, c.moveForward, c.moveBackward, c.stepLeft, c.stepRight,
                            kControlFactor * t * c.pitchDelta, kControlFactor * t * c.turnDelta, c.fireHeld,
                            c.fixedAltitude, c.booster, c.weaponSlot, 0, 0);
    // Turning comes before the reset, so a reset wins over arrow keys held in the same frame, and
    // the camera is placed last to show the outcome of both.
    turnShowroomCamera(t);
    if (c.cameraReset) resetShowroomView();
    if (c.previousPart) cycleShowroomPartsBy(-1);
    if (c.nextPart) cycleShowroomPartsBy(1);
    placeShowroomCamera(t);

    s.processActors(t);
    s.processBullets(t);
    s.processEffects(t);
    // The mech never runs out.
    if ((a = showroomActor(*this)))
        for (int k = 0; k < 4; ++k) a->ammo[k] = a->ammoMax[k] / 2;

    ++modeFrameCount;
    renderShowroom();
    return c.menuRequest ? 0 : 3;
}

// Fills the commands that the rest of the frame reads. Movement, fire and selection follow keys as
// long as they are held, while reset and menu react to a press.
void Console::readShowroomInput() {
    ConsoleCommands& c = commands;
    c.moveForward = held('W');
    c.moveBackward = held('S');
    c.stepLeft = held('A');
    c.stepRight = held('D');
    c.moveUp = held('Q');
    c.moveDown = held('E');
    c.fixedAltitude = held(VK_RBUTTON);
    c.fireHeld = held(VK_LBUTTON);
    const int shift = held(VK_SHIFT);
    c.booster = shift;
    // Stays -1 when no number key is down. The loop doesn't stop at the first hit, so with 2 and 5
    // held the higher key wins and the slot is 4.
    c.weaponSlot = -1;
    for (int k = 0; k < 6; ++k)
        if (held('1' + k)) c.weaponSlot = k;
    // Control decides what the up and down arrows mean, zoom with it and tilt without it, so the
    // two never act in one frame.
    const int control = held(VK_CONTROL);
    const int up = held(VK_UP);
    const int down = held(VK_DOWN);
    c.zoomIn = control && up;
    c.zoomOut = control && down;
    c.cameraUp = !control && up;
    c.cameraDown = !control && down;
    c.cameraLeft = held(VK_LEFT);
    c.cameraRight = held(VK_RIGHT);
    c.selectHead = held(VK_F1);
    c.selectChest = held(VK_F1 + 1);
    c.selectArm = held(VK_F1 + 2);
    c.selectLeg = held(VK_F1 + 3);
    c.selectBooster = held(VK_F1 + 4);
    c.selectItem = held(VK_F1 + 5);
    // The press first: it takes the key's press since the last frame, then the level is the key's own.
    c.previousPart = isVirtualKeyPressed('Z') || (held('Z') && shift);
    // A press moves one step; with Shift held as well, the key steps again in every frame. The
    // same Shift also works the booster.
    c.nextPart = isVirtualKeyPressed('X') || (held('X') && shift);
    c.cameraReset = isVirtualKeyPressed(VK_SPACE);
    c.menuRequest = isVirtualKeyPressed(VK_ESCAPE);

    const int halfWidth = glWindowGetWidth() / 2;
    const int halfHeight = glWindowGetHeight() / 2;
    const platform::input::CursorPoint cursor = readCursor();
    // Screen y grows downwards, so moving the mouse down gives a positive pitch. The x offset is
    // negated: 10 pixels to the right give a turn of -10.
    c.pitchDelta = static_cast<float>(cursor.y - halfHeight);
    c.turnDelta = -static_cast<float>(cursor.x - halfWidth);
    // Back to the centre, so that the next frame's offset is only the movement since this one.
    // Left where it was, the cursor would keep turning the mech with the mouse at rest.
    moveCursor(halfWidth, halfHeight);
}

void Console::turnShowroomCamera(float frameSeconds) {
    const ConsoleCommands& c = commands;
    // Tenths of a degree for this frame: 0.02 s gives 15, or 1.5 degrees.
    const float step = kTurnSpeed * frameSeconds;
    FreeCamera& f = freeCamera;
    if (c.cameraUp) f.pitch = f.pitch - step < -kPitchLimit ? -kPitchLimit : f.pitch - step;
    if (c.cameraDown) f.pitch = f.pitch + step > kPitchLimit ? kPitchLimit : f.pitch + step;
    if (c.cameraLeft) {
        f.yaw -= step;
        // Yaw wraps where pitch stops at its limit: 5 - 15 = -10 becomes 3590.
        if (f.yaw < 0.0f) f.yaw += 3600.0f;
    }
    if (c.cameraRight) {
        f.yaw += step;
        if (f.yaw >= 3600.0f) f.yaw -= 3600.0f;
    }
    if (viewMode < 0 || viewMode >= kCameraPresetCount) return;
    float& distance = workingCameraPresets[viewMode].distance;
    // Zoom is proportional to the distance: at 0.02 s the factor is 0.988, which takes 2000 to
    // 1976. Zooming out divides by it, so equal frames in and out cancel unless a limit cuts in.
    const float factor = 1.0f - kZoomRate * frameSeconds;
    if (c.zoomIn) distance = distance * factor < kNearest ? kNearest : distance * factor;
    if (c.zoomOut) distance = distance / factor > kFarthest ? kFarthest : distance / factor;
}

void Console::resetShowroomView() {
    if (viewMode >= 0 && viewMode < kCameraPresetCount) workingCameraPresets[viewMode].distance = kResetDistance;
    freeCamera.pitch = 0.0f;
    freeCamera.yaw = 0.0f;
    if (Actor* a = showroomActor(*this)) {
        // Both the current and the next state are zeroed, so neither still holds the old angles.
        // The mech's position is left alone.
        a->current.pitch = a->current.yaw = 0.0f;
        a->next.pitch = a->next.yaw = 0.0f;
    }
}

// Moves each part whose key is held, then the item, by one place in its list. The lists don't
// wrap: at the last entry a forward step does nothing.
void Console::cycleShowroomPartsBy(int step) {
    Actor* a = showroomActor(*this);
    if (!a || a->actorType < 0 || a->actorType >= Stage::kActorTypeCount) return;
    Stage& s = stage;
    const int type = a->actorType;
    const ConsoleCommands& c = commands;
    // The order here, in counts and in the actor type's partIndex must agree, since one loop index
    // serves all three.
    const int selected[5] = {c.selectHead, c.selectChest, c.selectArm, c.selectLeg, c.selectBooster};
    const int counts[5] = {s.actorHeadInfo.count, s.actorChestInfo.count, s.actorArmInfo.count, s.actorLegInfo.count,
                           s.actorBoosterInfo.count};
    for (int part = 0; part < 5; ++part) {
        if (!selected[part]) continue;
        const int index = s.actorType[type].partIndex[part];
        if (step < 0 && index > 0) s.setActorTypePartBy(type, part, index - 1);
        if (step > 0 && index < counts[part] - 1) s.setActorTypePartBy(type, part, index + 1);
    }
    if (!c.selectItem || a->weaponSlot < 0 || a->weaponSlot > 5) return;
    const int index = s.actorType[type].itemIndex[a->weaponSlot];
    int next = -1;
    if (step < 0 && index > 0) next = index - 1;
    if (step > 0 && index < s.actorItemInfo.count - 1) next = index + 1;
    const ActorItemInfo* item = s.actorItemInfo.find(next);
    if (!item) return;
    // The item's mount word picks the slot, 4 when it is set and 0 otherwise, whichever slot was
    // in hand. The mech is then switched to that slot, where the next step reads its starting
    // index.
    const int itemSlot = item->intAt(itemWord::mount) != 0 ? 4 : 0;
    s.setActorTypeItemInfoBy(type, itemSlot, next);
    s.switchWeaponBy(localPlayerIndex, itemSlot);
}

void Console::placeShowroomCamera(float frameSeconds) {
    const Actor* a = showroomActor(*this);
    const Vector3 target = a ? a->current.position : Vector3{};
    const float distance =
        viewMode >= 0 && viewMode < kCameraPresetCount ? workingCameraPresets[viewMode].distance : kResetDistance;
    // The offset starts on the z axis and is turned about the target. With both angles 0 and a
    // distance of 2000 the camera stands at target + (0, 0, 2000) and its direction is (0, 0,
    // -2000), so that vector is as long as the distance, not of unit length.
    freeCamera.position = turned({0.0f, 0.0f, distance}, freeCamera.pitch, freeCamera.yaw) + target;
    freeCamera.direction = target - freeCamera.position;
    // Turned by the same angles as the offset, so it stays at a right angle to the view at any
    // pitch.
    freeCamera.up = turned({0.0f, 1.0f, 0.0f}, freeCamera.pitch, freeCamera.yaw);
    stage.setCameraBy(freeCamera.position, freeCamera.direction, freeCamera.up, glWindowGetFov(), glWindowGetWidth(),
                      glWindowGetHeight(), glWindowGetNear(), glWindowGetFar(), frameSeconds);
}

void Console::renderShowroom() {
    Stage& s = stage;
    if (textureManager) textureManager->resetCounters();
    viewVolume.resetCounters();
    glClearColor(0.1f, 0.5f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glWindowSetProjectionBy(1, 1.0f);
    viewVolume.setMatricesBy(&s.cameraProjectionMatrix, &s.cameraViewMatrix);
    viewVolume.clear();

    const Actor* a = showroomActor(*this);
    const Vector3 centre = a ? a->current.position : Vector3{};
    // Grid points are this pole turned by pitch and yaw, then moved to the mech, so the sphere
    // travels with it and its lines are never reached by walking.
    const Vector3 pole{0.0f, kGridRadius, 0.0f};
    auto at = [&](int pitch, int yaw) { return turned(pole, static_cast<float>(pitch), static_cast<float>(yaw)) + centre; };
    // Each corner draws only its line to the next pitch and its line to the next yaw; the
    // neighbouring corners supply the other sides. That makes 18 * 24 = 432 corners and 864 lines,
    // and the last yaw, 3450 + 150 = 3600, closes the ring.
    for (int pitch = 0; pitch < 1800; pitch += kGridPitchStep)
        for (int yaw = 0; yaw < 3600; yaw += kGridYawStep) {
            const Vector3 corner = at(pitch, yaw);
            viewVolume.addLineBy(kGridColor, corner, at(pitch + kGridPitchStep, yaw), 1);
            viewVolume.addLineBy(kGridColor, corner, at(pitch, yaw + kGridYawStep), 1);
        }
    s.renderActors(viewVolume, 0);
    s.renderBullets(viewVolume);
    s.renderEffects(viewVolume);
    viewVolume.renderBy(renderMode, 0.0f);
    glWindowSetProjectionBy(0, 1.0f);
}
