// The hangar's preview of the local mech: re-created to show a weapon, turned and drawn.
#include "engine/GlWindow.h"
#include "engine/Light.h"
#include "engine/Matrix4.h"
#include "world/Console.h"

void Console::respawnPreviewActorBy(int itemSlot) {
    if (localPlayerIndex < 0) return;
    Stage& s = stage;
    const int slot = s.localActorIndex;
    if (!s.isActorUsedBy(slot)) {
        s.respawnLocalActor();
        if (!s.isActorUsedBy(slot)) return;
    }
    Actor& before = s.actorPool[slot];
    const ActorState kept = before.next;
    const int current = before.weaponSlot;
    const int lastGun = before.lastGunSlot;
    const int shown = itemSlot < 0 ? current : itemSlot;
    const int view = slot != s.cameraActorIndex ? 1 : 0;
    s.respawnLocalActor();
    if (!s.isActorUsedBy(slot)) return;
    Actor& a = s.actorPool[slot];
    a.weaponView = view;
    a.next = kept;
    a.current.position = kept.position;
    a.current.pitch = kept.pitch;
    a.current.yaw = kept.yaw;
    // Equipment is shown beside the gun last held.
    if (shown > 3 && lastGun >= 0 && lastGun <= 3) {
        s.selectWeaponBy(slot, lastGun);
        s.buildActorWeaponBy(slot, lastGun, view);
    }
    if (shown >= 0 && shown <= 5) {
        s.selectWeaponBy(slot, shown);
        s.buildActorWeaponBy(slot, shown, view);
    }
}

void Console::renderPreviewBy(const Vector3& eye, const Vector3& target, const Vector3& up, int highlighted, int angle,
                              int width, int height) {
    Stage& s = stage;
    Light light;
    const PackedColor white{255, 255, 255, 255};
    const PackedColor ghost{240, 192, 192, 96};

    updateFrameTime();
    Vector3 direction = target - eye;
    s.setCameraBy(eye, direction, up, glWindowGetFov(), width, height, glWindowGetNear(), glWindowGetFar(), frameTime);
    // The model is seen through the caller's projection and view (the menu camera and the turn).
    viewVolume.setMatricesBy(nullptr, nullptr);
    viewVolume.clear();

    dragPreviewBy(angle, width, height);
    const int slot = s.localActorIndex;
    if (!s.isActorUsedBy(slot)) return;
    Actor& a = s.actorPool[slot];
    a.next.pitch = previewPitchBy(height);
    a.next.yaw = previewTurnAngle;
    s.processActorBy(slot, timeSync.frameSeconds);

    // The light comes along the view: the target's direction in the eye space of the view the
    // mech is drawn with, taken back into the world of its model matrices, so the side the viewer
    // sees is lit at every turn.
    Vector3 toward = target;
    Matrix4 fromEye;
    if (invertMatrixBy(fromEye, viewVolume.modelview)) toward = transformDirectionBy(fromEye, target);
    toward.normalize();
    light.addDirectionalFactorBy(white, toward);

    for (int unit = 0; unit < kActorModelCount; ++unit) {
        Unit& u = a.units[unit];
        if (u.partCount <= 0) continue;
        if (highlighted < 0)
            u.renderBy(viewVolume, &light, nullptr, 1, -1, nullptr);
        else
            u.renderBy(viewVolume, nullptr, unit == highlighted ? &white : &ghost, 1, -1, nullptr);
    }
    viewVolume.renderBy(0, 0.0f);
}
