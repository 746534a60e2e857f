#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/PackedColor.h"
#include "engine/Vector3.h"

class Light;
class Shape;
class ShapeManager;
class Skeleton;
class SkeletonManager;
class ViewVolume;

// The caller's description of one part and of one pose.
struct UnitPartInfo {
    char shapeName[64];
    float positionScale;  // multiplies the node's translations for this part
};
static_assert(sizeof(UnitPartInfo) == 68);

struct UnitPoseInfo {
    char skeletonName[64];
};
static_assert(sizeof(UnitPoseInfo) == 64);

struct UnitPart {
    Shape* shape;  // null when the name named no shape
    float positionScale;
    PackedColor* colors;  // the unit's own vertex colours of this part, or null
    Matrix4 matrix;
    Vector3 worldPosition;
    Vector3 worldCentre;
};

// An articulated model: node k of the current pose's skeleton moves part k, each part
// chained onto its parent's matrix. Shapes and skeletons belong to their managers.
class Unit {
public:
    Unit() { clear(); }
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // Bytes of the block: part records, the kept colours when asked for, the pose pointers.
    static int getDataSizeBy(int partCount, int poseCount, int keptColourCount);

    void clear();
    void release();
    void loadFrom(ShapeManager& shapes, SkeletonManager& skeletons, int partCount, const UnitPartInfo* partInfo,
                  int poseCount, const UnitPoseInfo* poseInfo, int keepsColours, const Light* light,
                  const PackedColor* tint, void* reservedMemory, int reservedSize);

    void setPoseBy(int poseIndex, float phase);
    // Every part's matrix for the current pose and time, chained from base (null: the
    // drawing interface's current modelview).
    void animateBy(const Matrix4* base);

    // Lights and tints the kept colours of every part in the part's own space; with neither,
    // every colour becomes (0, 0, 0, 0).
    void computeShadingBy(const Light* light, const PackedColor* tint);
    // Queues every part that has a shape under its matrix; 0 (nothing queued) without poses,
    // without parts or without a skeleton for the current pose, else 1.
    int renderBy(ViewVolume& volume, const Light* light, const PackedColor* tint, int clip, int textureOverride,
                 const Matrix4* extra);

    // Makes the textures of every part's shape resident.
    void bindTextures();

    Skeleton* currentSkeleton() const;

    int32_t dataSize;
    unsigned char* dataMemory;
    int32_t owned;
    int32_t partCount;
    UnitPart* parts;
    int32_t vertexTotal;
    int32_t poseCount;
    Skeleton** poses;
    int32_t pose;
    int32_t time;
    int32_t keepsColours;
};
