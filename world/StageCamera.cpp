// The frame's camera: view and projection, and where every actor stands on the screen, with
// the local player's lock-on aim. (The flares fade with the objects' own update.)
#include <cmath>

#include "engine/GL.h"
#include "engine/ViewVolume.h"
#include "world/Stage.h"

namespace {

// Inside the view frustum: -w < x < w, -w < y < w, 0 < z < w.
bool insideFrustum(const ClipPosition& c) {
    // These strict tests hold just for a positive w, so a point behind the eye fails and no later
    // divide by w meets zero. With setCameraBy's perspective, z passes 0 at depth 2fn/(f+n): near
    // 1 and far 1000 refuse what lies closer than about 2.
    return -c.w < c.x && c.x < c.w && -c.w < c.y && c.y < c.w && 0.0f < c.z && c.z < c.w;
}

// Window pixels of a clip position: x from the left, y from the top.
Vector3 screenPointOf(const ClipPosition& c, int width, int height, float depth) {
    // In a 640x480 window x/w = 0.5 gives 480 and y/w = 0.5 gives 120, since y is flipped. The
    // caller must rule out w = 0.
    return {(c.x / c.w + 1.0f) * static_cast<float>(width) * 0.5f,
            (1.0f - c.y / c.w) * static_cast<float>(height) * 0.5f, depth};
}

}  // namespace

void Stage::setCameraBy(const Vector3& eye, const Vector3& direction, const Vector3& up, float fieldOfView, int width,
                        int height, float nearPlane, float farPlane, float dt) {
    using namespace qgl;
    // Saved before the new values land; a line later both would hold this frame's camera.
    cameraPreviousEye = cameraEye;
    cameraPreviousViewMatrix = cameraViewMatrix;
    cameraEye = eye;
    cameraDirection = direction;
    cameraUp = up;
    cameraFieldOfView = fieldOfView;
    cameraWidth = width;
    cameraHeight = height;
    cameraNear = nearPlane;
    cameraFar = farPlane;

    // The drawing interface's stacks serve as the maths: built, read back and popped.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, eye.x + direction.x, eye.y + direction.y, eye.z + direction.z, up.x, up.y, up.z);
    glGetFloatv(GL_MODELVIEW_MATRIX, cameraViewMatrix.m);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A window of no height would divide by zero, so it gets the aspect 1.
    gluPerspective(fieldOfView, height > 0 ? static_cast<double>(width) / height : 1.0, nearPlane, farPlane);
    glGetFloatv(GL_PROJECTION_MATRIX, cameraProjectionMatrix.m);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Takes a world point straight to clip space, and must be ready before the actor loop uses it.
    multiplyMatrixBy(cameraCombinedMatrix, cameraProjectionMatrix, cameraViewMatrix);

    // Every actor on the screen, its detail level and the local player's aim at it.
    const float farBox = width > 0 ? 640.0f / static_cast<float>(width) * 30.0f : 30.0f;
    const float closeBox = width > 0 ? 640.0f / static_cast<float>(width) * 40.0f : 40.0f;
    const Actor* local = actorPool.isUsed(localActorIndex) ? &actorPool[localActorIndex] : nullptr;
    const ActorItemInfo* localItem = local ? actorItemInfo.find(local->weaponItemIndex) : nullptr;
    const bool locking = localItem && localItem->floatAt(itemWord::lockTime) > 0.0f;
    // lockAngle counts tenths of a degree off the view axis: 150 is 15 degrees, a cosine of about
    // 0.966.
    const float cone = local ? std::cos(local->lockAngle * 3.14159265f / 1800.0f) : 1.0f;
    for (int slot = 0; slot < actorPool.count; ++slot) {
        if (!actorPool.isUsed(slot)) continue;
        Actor& a = actorPool[slot];
        const Vector3& p = a.current.position;
        const ClipPosition c = getClipPositionBy(cameraCombinedMatrix, p);
        const Vector3 inEye = transformPointBy(cameraViewMatrix, p);
        // Written for hidden actors too, even those behind the eye, so read it together with
        // isVisible. The eye looks down negative z, which makes -inEye.z the depth ahead.
        a.screen.position = c.w != 0.0f ? screenPointOf(c, width, height, -inEye.z) : Vector3{0.0f, 0.0f, -inEye.z};
        Vector3 hit;
        // The line query comes last, so it runs just for actors inside the frustum. It tests the
        // actor's position alone, and losing sight of that point restarts the aim.
        if (slot == cameraActorIndex || !insideFrustum(c) || getLineHitBy(eye, p, hit)) {
            a.screen.isVisible = 0;
            a.aimTime = 0.0f;
            continue;
        }
        // Shifting x in eye space keeps the box level on the screen however the camera rolls.
        // Depth is unchanged, so w stays positive as insideFrustum required.
        const ClipPosition left =
            getClipPositionBy(cameraProjectionMatrix, Vector3{inEye.x - a.radius, inEye.y, inEye.z});
        const ClipPosition right =
            getClipPositionBy(cameraProjectionMatrix, Vector3{inEye.x + a.radius, inEye.y, inEye.z});
        a.screen.left = screenPointOf(left, width, height, -inEye.z);
        a.screen.right = screenPointOf(right, width, height, -inEye.z);
        const float box = a.screen.right.x - a.screen.left.x;
        a.detailLevel = box < farBox ? kPartVariantFar : kPartVariantNear;
        a.screen.isVisible = 1;

        if (isCloakedToLocalBy(slot)) {
            a.aimTime = 0.0f;
        } else {
            Vector3 toActor = p - eye;
            toActor.normalize();
            Vector3 view = direction;
            view.normalize();
            a.viewCosine = dotProduct(view, toActor);
            // Time builds up only over unbroken frames inside the cone, on another team's actor,
            // with a weapon that locks; one failing frame returns it to zero.
            if (!(a.viewCosine > cone) || !local)
                a.aimTime = 0.0f;
            else if (a.team != local->team && locking)
                a.aimTime += dt;
            else
                a.aimTime = 0.0f;
        }
        if (box >= closeBox) a.closeViewClock = 3.0f;
    }
}

void Stage::setViewRangeBy(float range) {
    viewRange = range;
    // Uses the combined matrix as it stands now; a later setCameraBy leaves this value alone, so
    // call this again after it.
    viewRangeDepth = cameraCombinedMatrix[14] - range * cameraCombinedMatrix[10];
}

void Stage::setFogBy(const RealColor& color, float density, float start, float end) {
    using namespace qgl;
    fogColor = color;
    fogDensity = density;
    fogStart = start;
    fogEnd = end;
    const GLfloat rgba[4] = {color.red, color.green, color.blue, color.alpha};
    // Linear fog blends between start and end: with 100 and 500, depth 300 is half fogged.
    glFogi(GL_FOG_MODE, static_cast<GLint>(GL_LINEAR));
    glFogfv(GL_FOG_COLOR, rgba);
    glFogf(GL_FOG_DENSITY, density);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}
