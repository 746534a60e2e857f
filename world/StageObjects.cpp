/*
 * Holds the stage's placed objects in a fixed pool and animates, lights, triggers and draws them.
 * addObjectBy fills a slot through initObjectBy, which sets the matrices and takes colour space
 * from one shared heap. processObjects then moves each shown object's phase, rebuilds matrices and
 * colours that depend on it, and lets the triggers start the next play through animateObjectBy.
 * renderObjects reads the results, so it shows the state left by the last processing.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ClassTags.h"
#include "engine/ItemNameSource.h"
#include "engine/Shape.h"
#include "engine/Skeleton.h"
#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "world/Stage.h"

namespace {

// The file the objects are read from, as a termination names it ("" outside a reading).
struct SourceText {
    char text[300] = "";
    SourceText() {
        if (const char* file = ItemNameSource::current()) std::snprintf(text, sizeof text, " in file %s", file);
    }
};

// inverse of m, the identity when m has none.
void invertOrIdentity(Matrix4& inverse, const Matrix4& m) {
    inverse = Matrix4::identity;
    invertMatrixBy(inverse, m);
}

}  // namespace

// Colour space is handed out by a running count and comes back only here, all at once. Colour
// pointers kept from before this call will overlap those of objects added after it. The type names
// are left alone, so type numbers stay valid.
void Stage::clearObjects() {
    objectShadingColorCount = 0;
    objectCount = 0;
    objectFirstFree = 0;
    objectSerial = 0;
    for (ObjectInstance& o : objectPool) o.isShown = 0;
}

int Stage::addObjectBy(const ObjectInfo& record) {
    if (objectFirstFree >= kObjectPoolSize) {
        stageTag.errorMessage("objectPool overflow(%d/%d)-addObjectBy()", objectFirstFree + 1, kObjectPoolSize);
        return -1;
    }
    const int slot = objectFirstFree;
    // Only an add at the count widens the range that processObjects and renderObjects walk;
    // filling a slot below it leaves objectCount as it is.
    if (slot == objectCount) ++objectCount;
    initObjectBy(slot, record);
    // A hidden slot counts as free, and so does the one at the count.
    int next = slot + 1;
    while (next < objectCount && objectPool[next].isShown != 0) ++next;
    objectFirstFree = next;
    return slot;
}

// Looks the name up and appends it when it is new, so objects with the same model share one type
// number.
int Stage::getObjectTypeBy(const char* name) {
    for (int i = 0; i < objectTypeCount; ++i)
        if (std::strcmp(objectTypeName[i], name) == 0) return i;
    if (objectTypeCount >= kObjectTypeCapacity)
        stageTag.errorTermination("object type buffer overflow (%d) - initObjectBy()", kObjectTypeCapacity);
    std::snprintf(objectTypeName[objectTypeCount], kObjectNameSize, "%s", name);
    return objectTypeCount++;
}

// Sets a slot from its record, writing over whatever the slot held. The matrices must be ready
// before the shape part, because the centre needs currentMatrix and the shading needs its inverse.
void Stage::initObjectBy(int slot, const ObjectInfo& record) {
    ObjectInstance& o = objectPool[slot];
    o.type = getObjectTypeBy(record.modelName);
    o.serial = objectSerial++;
    o.isShown = 1;
    o.flags = record.flags;
    o.triggerValue = record.triggerValue;
    o.duration = record.duration;
    o.skeletonName[0] = 0;
    if (record.animationName[0]) {
        // snprintf returns the length the whole path needs, so a result equal to the buffer size
        // already means that the last character was lost to the terminator.
        const int length = std::snprintf(o.skeletonName, sizeof o.skeletonName, "%s/%s/%s", stageFolder, stageName,
                                         record.animationName);
        if (length < 0 || length >= int(sizeof o.skeletonName))
            stageTag.errorTermination("object(%d) skeleton name too long(%s)%s - initObjectBy()", slot,
                                      record.animationName, SourceText().text);
    }

    o.position = record.position;
    o.orientation = record.orientation;
    Matrix4 translation = Matrix4::identity, rotation;
    translateMatrixBy(translation, o.position.x, o.position.y, o.position.z);
    quaternionToMatrixBy(rotation, o.orientation);
    multiplyMatrixBy(o.baseMatrix, translation, rotation);
    invertOrIdentity(o.inverseBaseMatrix, o.baseMatrix);
    o.currentMatrix = o.baseMatrix;
    o.inverseCurrentMatrix = o.inverseBaseMatrix;
    o.animationMatrix = Matrix4::identity;
    o.inverseAnimationMatrix = Matrix4::identity;
    // The motion matrix is the current matrix times the inverse base matrix, which is the change
    // since placement. Nothing has moved yet, so for an invertible base it starts as the identity,
    // apart from rounding.
    multiplyMatrixBy(o.motionMatrix, o.currentMatrix, o.inverseBaseMatrix);
    invertOrIdentity(o.inverseMotionMatrix, o.motionMatrix);

    o.shape = objectShapeManager.getShapePtrBy(record.modelName, 1);
    const int n = o.shape ? o.shape->vertexCount : 0;
    // Two runs of vertexCount colours are taken one after the other, static first. With 1000
    // colours in use and a shape of 120 vertices, the static run starts at 1000, the dynamic run
    // at 1120, and the count ends at 1240.
    for (PackedColor** colors : {&o.staticColors, &o.dynamicColors}) {
        // The sum is made in 64 bits so that it cannot overflow before it is compared with the
        // capacity. An object without a shape asks for 0 colours and passes.
        if (int64_t(objectShadingColorCount) + n > kObjectShadingColorCapacity)
            stageTag.errorTermination("object(%d) objectShapeElementShadingColorHeap overflow(%d/%d)%s - initObjectBy()",
                                      slot, static_cast<int>(objectShadingColorCount + int64_t(n)),
                                      kObjectShadingColorCapacity, SourceText().text);
        *colors = objectShapeElementShadingColorHeap + objectShadingColorCount;
        objectShadingColorCount += n;
    }
    o.usesDynamicColors = 1;

    o.flareSize = record.flareSize;
    o.flareColor = record.flareColor;
    o.collisionUnit = nullptr;
    o.isAnimated = 0;
    o.skeleton = nullptr;
    o.phase = 0.0f;
    o.phaseSpeed = 0.0f;
    o.playKind = OBJECT_PLAY_NONE;
    o.matricesDirty = 0;
    o.centre = o.shape ? transformPointBy(o.currentMatrix, o.shape->centre) : o.position;
    o.fade = 0.0f;
    for (float& v : o.screenPosition) v = 0.0f;
    o.timer = 0.0f;
    // With a loaded shading cache the static colours are not worked out here. They are still
    // computed anew in processObjectBy once the object moves.
    if (!isObjectShadingCacheLoaded && o.shape)
        Shape::getShadingColorBufferBy(o.staticColors, 1, *o.shape, stageLight, &o.inverseCurrentMatrix);
}

// Gives the squared distance, which saves a square root; callers must square their own reach. With
// nobody alive the result is infinity, so no finite reach contains it.
float Stage::nearestAliveActorSquaredBy(const Vector3& point) const {
    float best = INFINITY;
    for (int slot = 0; slot < actorPool.count; ++slot) {
        if (!isActorUsedBy(slot) || !actorPool[slot].isAlive()) continue;
        const Vector3 d = actorPool[slot].current.position - point;
        best = std::min(best, dotProduct(d, d));
    }
    return best;
}

void Stage::processObjects(float dt) {
    // A scene started with play type 1 freezes phases, timers and flares. The test needs sceneType
    // as well, because isScenePausing stays 1 after the scene has ended.
    if (sceneType != 0 && isScenePausing == 1) return;
    for (int slot = 0; slot < objectCount; ++slot)
        if (objectPool[slot].isShown == 1) processObjectBy(slot, dt);
}

// Returns the object to phase 0 and enables the collision planes that animateObjectBy disabled. It
// leaves matricesDirty to processObjectBy, which sets it right after its switch, so the rest pose
// is built in the same frame.
void Stage::stopObjectAnimationBy(int slot) {
    ObjectInstance& o = objectPool[slot];
    o.phase = 0.0f;
    o.phaseSpeed = 0.0f;
    if (o.collisionUnit) o.collisionUnit->enablePlanes(collisionVolume);
    o.isAnimated = 0;
}

// Works in a fixed order: phase, matrices, colours, flare, triggers. The triggers come last, so a
// play they start first moves the object in the next frame.
void Stage::processObjectBy(int slot, float dt) {
    ObjectInstance& o = objectPool[slot];
    if (o.phaseSpeed != 0.0f) {
        // phaseSpeed is the share of the animation played per second: at 0.5 and a dt of 0.1 the
        // phase grows by 0.05.
        o.phase += o.phaseSpeed * dt;
        switch (o.playKind) {
            case OBJECT_PLAY_ONCE:
                // Forward play stops and holds the end pose with the collision planes still
                // disabled. Only backward play that passes 0 goes through stopObjectAnimationBy
                // and enables them again.
                if (o.phase > 1.0f) {
                    o.phase = 1.0f;
                    o.phaseSpeed = 0.0f;
                } else if (o.phase < 0.0f) {
                    stopObjectAnimationBy(slot);
                }
                break;
            case OBJECT_PLAY_LOOP: {
                // In step with the mission clock; a period under a millisecond stays at the start.
                const double elapsed = std::trunc((double(missionTime) + double(missionTimeFraction)) * 1000.0);
                // The phase comes from the clock and replaces the sum above, so rounding does not
                // build up. A phaseSpeed of 0.5 gives a period of 2000 ms; at 5500 ms the
                // remainder is 1500, and 1500 * 0.001 * 0.5 gives phase 0.75.
                const double period = std::trunc(1000.0 / double(o.phaseSpeed));
                if (std::isfinite(elapsed) && std::isfinite(period) && std::fabs(period) >= 1.0)
                    o.phase = float(std::fmod(elapsed, period) * 0.001 * double(o.phaseSpeed));
                else
                    o.phase = 0.0f;
                break;
            }
            case OBJECT_PLAY_AND_RETURN:
                // Passing either end jumps straight back to phase 0 and enables the planes; the
                // phase does not run backwards here.
                if (o.phase < 0.0f || o.phase > 1.0f) stopObjectAnimationBy(slot);
                break;
            default:
                break;
        }
        // Set even when the play has just stopped, because the final pose still has to be built
        // once.
        o.matricesDirty = 1;
    }

    const bool invisible = (o.flags & OBJECT_INVISIBLE) != 0;
    if (o.matricesDirty) {
        if (o.skeleton)
            o.skeleton->getTransformBy(o.animationMatrix, 0, o.phase);
        else
            o.animationMatrix = Matrix4::identity;
        multiplyMatrixBy(o.currentMatrix, o.baseMatrix, o.animationMatrix);
        invertOrIdentity(o.inverseCurrentMatrix, o.currentMatrix);
        invertOrIdentity(o.inverseAnimationMatrix, o.animationMatrix);
        multiplyMatrixBy(o.motionMatrix, o.currentMatrix, o.inverseBaseMatrix);
        invertOrIdentity(o.inverseMotionMatrix, o.motionMatrix);
        // The static colours depend on how the object is turned to the stage light, so a moved
        // object needs them again. Invisible objects are not drawn and skip the work.
        if (!invisible && o.shape)
            Shape::getShadingColorBufferBy(o.staticColors, 1, *o.shape, stageLight, &o.inverseCurrentMatrix);
        o.matricesDirty = 0;
        o.centre = o.shape ? transformPointBy(o.currentMatrix, o.shape->centre) : o.position;
    }

    if (!invisible && o.usesDynamicColors && o.shape) {
        // Starting from the static colours each frame keeps the dynamic light of earlier frames
        // from staying on the object.
        std::memcpy(o.dynamicColors, o.staticColors, sizeof(PackedColor) * size_t(o.shape->vertexCount));
        Shape::getShadingColorBufferBy(o.dynamicColors, 0, *o.shape, dynamicLight, &o.inverseCurrentMatrix);
    }

    if ((o.flags & OBJECT_FLARE) && videoSettings.polygonDetail == 1) {
        // The flare fades in while its point is in view with nothing between it and the eye.
        const ClipPosition c = getClipPositionBy(cameraCombinedMatrix, o.position);
        o.screenPosition[0] = c.x;
        o.screenPosition[1] = c.y;
        o.screenPosition[2] = c.z;
        o.screenPosition[3] = c.w;
        Vector3 hit;
        // In clip space a point is in view when x and y lie between -w and w and z between 0 and
        // w. The line test stands last, so it runs only for points that pass the others.
        const bool hidden = c.w <= c.x || c.w <= c.y || c.w <= c.z || -c.w >= c.x || -c.w >= c.y || c.z <= 0.0f ||
                            getLineHitBy(cameraEye, o.position, hit) != nullptr;
        // At 4 per second a full fade takes a quarter of a second; a dt of 0.05 changes it by 0.2.
        // The limits keep fade within 0 to 1, which the conversion to 0 to 255 below relies on.
        o.fade = hidden ? std::max(0.0f, o.fade - 4.0f * dt) : std::min(1.0f, o.fade + 4.0f * dt);
        if (o.fade > 0.0f) {
            EffectSpawnInfo flare{};
            flare.type = EFFECT_OBJECT_FLARE;
            flare.param = static_cast<int32_t>(o.fade * 255.0f);
            flare.position = o.position;
            flare.target.x = float(o.flareSize);
            std::memcpy(&flare.target.y, &o.flareColor, sizeof o.flareColor);  // the colour's bytes travel in y
            addEffectBy(flare);
        }
    }

    if (o.flags & OBJECT_NEAR_TRIGGERED) {
        // One unit of triggerValue is a distance of 100: a value of 3 gives a reach of 300, tested
        // as 90000 against the squared distance.
        const float reach = float(o.triggerValue) * 100.0f;
        const bool near = nearestAliveActorSquaredBy(o.position) < reach * reach;
        if (o.phaseSpeed == 0.0f) {
            if (near) animateObjectBy(slot, o.skeletonName, float(o.duration) * 0.001f, OBJECT_PLAY_ONCE);
        } else if (o.phaseSpeed == 1.0f && !near) {
            animateObjectBy(slot, o.skeletonName, float(o.duration) * -0.001f, OBJECT_PLAY_ONCE);
        }
    } else if (o.flags & OBJECT_TIMER_TRIGGERED) {
        if (o.phaseSpeed == 0.0f) {
            if (float(o.triggerValue) * 100.0f > o.timer) {
                o.timer += dt;
            } else {
                o.timer = 0.0f;
                animateObjectBy(slot, o.skeletonName, float(o.duration) * 0.001f, OBJECT_PLAY_ONCE);
            }
        } else if (o.phaseSpeed == 1.0f) {
            animateObjectBy(slot, o.skeletonName, float(o.duration) * -0.001f, OBJECT_PLAY_ONCE);
        }
    }
}

void Stage::renderObjects(ViewVolume& viewVolume) {
    for (int slot = 0; slot < objectCount; ++slot)
        if (objectPool[slot].isShown == 1) renderObjectBy(slot, viewVolume);
}

void Stage::renderObjectBy(int slot, ViewVolume& viewVolume) {
    const ObjectInstance& o = objectPool[slot];
    if ((o.flags & OBJECT_INVISIBLE) || !o.shape) return;
    // A cheap test per axis against a box around the eye. With a radius of 50 and a viewRange of
    // 1000, an object is dropped once its centre is more than 1050 away along x, y or z.
    const float r = o.shape->radius + viewRange;
    if (std::fabs(cameraEye.x - o.centre.x) > r || std::fabs(cameraEye.y - o.centre.y) > r ||
        std::fabs(cameraEye.z - o.centre.z) > r)
        return;
    viewVolume.addShapeBy(*o.shape, o.usesDynamicColors ? o.dynamicColors : o.staticColors, &o.currentMatrix, nullptr,
                          nullptr, 1, -1, nullptr);
}

// Starts a play from the phase the object already has. The sign of duration gives the direction: 2
// seconds give a phaseSpeed of 0.5, and -0.5 seconds give -2. A missing name or OBJECT_PLAY_NONE
// only halts the phase, leaving the pose, isAnimated and the planes as they are.
void Stage::animateObjectBy(int slot, const char* skeletonName, float duration, int playKind) {
    if (slot < 0 || slot >= objectCount) return;
    ObjectInstance& o = objectPool[slot];
    if (!skeletonName || !skeletonName[0] || playKind == OBJECT_PLAY_NONE) {
        o.phaseSpeed = 0.0f;
        return;
    }
    o.skeleton = objectSkeletonManager.getSkeletonPtrBy(skeletonName);
    if (o.collisionUnit) o.collisionUnit->disablePlanes(collisionVolume);
    o.isAnimated = 1;
    // A duration near 0 would divide to a huge or infinite speed, so it becomes 1 or -1 by its
    // sign.
    if (std::fabs(duration) > 1e-8f)
        o.phaseSpeed = 1.0f / duration;
    else
        o.phaseSpeed = duration >= 0.0f ? 1.0f : -1.0f;
    o.playKind = playKind;
}

void Stage::showObjectBy(int slot) {
    if (slot < 0 || slot >= objectCount) return;
    ObjectInstance& o = objectPool[slot];
    if (o.isShown != 0) return;
    o.isShown = 1;
    if (o.isAnimated && o.collisionUnit) o.collisionUnit->enablePlanes(collisionVolume);
}

// A hidden object keeps its data, but processObjects passes it over. When shown again, a single
// play goes on from the same phase, while a loop jumps to where the mission clock puts it.
void Stage::hideObjectBy(int slot) {
    if (slot < 0 || slot >= objectCount) return;
    ObjectInstance& o = objectPool[slot];
    if (o.isShown != 1) return;
    o.isShown = 0;
    if (o.isAnimated && o.collisionUnit) o.collisionUnit->disablePlanes(collisionVolume);
}
