#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/PackedColor.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "world/ObjectInfo.h"

class Shape;
class Skeleton;
struct CollisionUnit;

enum ObjectPlayKind : int32_t {
    OBJECT_PLAY_NONE = 0,
    OBJECT_PLAY_ONCE = 1,
    OBJECT_PLAY_LOOP = 2,        // in step with the mission clock
    OBJECT_PLAY_AND_RETURN = 3,  // once, then back at the start
};

// One placed object of the stage: its mesh, placement, lighting and animation.
struct ObjectInstance {
    int32_t serial;
    int32_t isShown;  // 1 shown and updated; 0 hidden or free
    int32_t type;     // index into the object type names
    int32_t flags;    // ObjectFlag
    int32_t triggerValue;
    int32_t duration;  // milliseconds
    char skeletonName[kObjectNameSize];
    Vector3 position;
    Quaternion orientation;
    Matrix4 baseMatrix;
    Matrix4 inverseBaseMatrix;
    Matrix4 currentMatrix;  // base x animation
    Matrix4 inverseCurrentMatrix;
    Matrix4 animationMatrix;
    Matrix4 inverseAnimationMatrix;
    Matrix4 motionMatrix;  // current x inverse base: the move of an animated object
    Matrix4 inverseMotionMatrix;
    int32_t flareSize;
    PackedColor flareColor;
    Shape* shape;
    PackedColor* staticColors;   // lit by the stage light
    PackedColor* dynamicColors;  // the static ones plus the dynamic light
    int32_t usesDynamicColors;
    CollisionUnit* collisionUnit;  // set by the collision build
    int32_t isAnimated;
    Skeleton* skeleton;
    float phase;       // 0 to 1
    float phaseSpeed;  // per second; negative plays backwards
    int32_t playKind;  // ObjectPlayKind
    int32_t matricesDirty;
    float fade;  // flare visibility, 0 to 1
    float screenPosition[4];
    Vector3 centre;
    float timer;  // seconds waited by a timed object
};
