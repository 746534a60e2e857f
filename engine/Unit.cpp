/*
 * Loads and poses an articulated model whose part records, kept colours and skeleton pointers
 * share one block of memory. loadFrom sizes and fills the block, setPoseBy chooses a pose and a
 * time in it, and animateBy turns these into one matrix per part. The owned field decides whether
 * release frees the block. Shapes and skeletons are only pointed to, so they must outlive the
 * unit's use of them.
 */
#include "engine/Unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/ClassTags.h"
#include "engine/DataMemory.h"
#include "engine/GL.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"

namespace {
constexpr size_t kPointerAlign = alignof(Skeleton*);

// Rounds up to the pointer alignment: with 8-byte pointers, 12 bytes become (12 + 7) & ~7 = 16.
size_t colourBytesBy(int count) {
    size_t bytes = sizeof(PackedColor) * size_t(count > 0 ? count : 0);
    return (bytes + kPointerAlign - 1) & ~(kPointerAlign - 1);  // the pose pointers follow
}

// A copy of a name field that may fill all 64 bytes.
void copyName(const char (&field)[64], char (&out)[65]) {
    std::memcpy(out, field, 64);
    out[64] = '\0';
}
}  // namespace

Unit::~Unit() { release(); }

int Unit::getDataSizeBy(int parts, int poses, int keptColourCount) {
    // The sum is taken in 64 bits and capped, so large counts can't wrap to a small or negative
    // size.
    int64_t size = int64_t(sizeof(UnitPart)) * (parts > 0 ? parts : 0) + int64_t(colourBytesBy(keptColourCount)) +
                   int64_t(sizeof(Skeleton*)) * (poses > 0 ? poses : 0);
    return size > INT32_MAX ? INT32_MAX : static_cast<int>(size);
}

// Forgets the block without freeing it; a loaded unit has to go through release.
void Unit::clear() {
    dataSize = 0;
    dataMemory = nullptr;
    owned = 0;
    partCount = 0;
    parts = nullptr;
    vertexTotal = 0;
    poseCount = 0;
    poses = nullptr;
    pose = 0;
    time = 0;
    keepsColours = 0;
}

void Unit::release() {
    if (owned) std::free(dataMemory);
    clear();
}

void Unit::loadFrom(ShapeManager& shapes, SkeletonManager& skeletons, int newPartCount, const UnitPartInfo* partInfo,
                    int newPoseCount, const UnitPoseInfo* poseInfo, int keeps, const Light* light,
                    const PackedColor* tint, void* reservedMemory, int reservedSize) {
    release();
    if (newPartCount < 0 || !partInfo) newPartCount = 0;
    if (newPoseCount < 0 || !poseInfo) newPoseCount = 0;
    auto shapeOf = [&](int i) {
        char name[65];
        copyName(partInfo[i].shapeName, name);
        return shapes.getShapePtrBy(name, 0);  // loads on the first call only
    };
    // The vertex total is needed before the block can be sized, so the shapes are looked up once
    // here and again when the parts are filled.
    int64_t vertices = 0;
    for (int i = 0; i < newPartCount; ++i)
        if (Shape* shape = shapeOf(i)) vertices += shape->vertexCount;
    const int colourCount = keeps ? static_cast<int>(std::min<int64_t>(vertices, INT32_MAX)) : 0;
    const int size = getDataSizeBy(newPartCount, newPoseCount, colourCount);
    takeDataMemory(dataMemory, owned, dataSize, size, reservedMemory, reservedSize, unitTag);
    partCount = newPartCount;
    vertexTotal = static_cast<int32_t>(vertices);
    poseCount = newPoseCount;
    keepsColours = keeps ? 1 : 0;
    // The offsets here must match the sum in getDataSizeBy: part records, colours rounded up, pose
    // pointers.
    parts = reinterpret_cast<UnitPart*>(dataMemory);
    auto* colours = reinterpret_cast<PackedColor*>(dataMemory + sizeof(UnitPart) * size_t(partCount));
    for (int i = 0; i < partCount; ++i) {
        UnitPart& part = parts[i];
        // Starts the record zeroed, so colors stays null for a part without a shape or when no
        // colours are kept; computeShadingBy skips such parts.
        new (&part) UnitPart{};
        part.shape = shapeOf(i);
        part.positionScale = partInfo[i].positionScale;
        part.matrix = Matrix4::identity;
        if (keepsColours && part.shape) {
            part.colors = colours;
            // With parts of 10 and 20 vertices, the slices start at colours 0 and 10.
            colours += part.shape->vertexCount;
        }
    }
    poses = reinterpret_cast<Skeleton**>(dataMemory + sizeof(UnitPart) * size_t(partCount) + colourBytesBy(colourCount));
    for (int i = 0; i < poseCount; ++i) {
        char name[65];
        copyName(poseInfo[i].skeletonName, name);
        poses[i] = skeletons.getSkeletonPtrBy(name);
    }
    // The part matrices are still identity: the colours mean something once the unit has
    // been animated and is drawn with a changed light or a tint.
    if (keepsColours) computeShadingBy(light, tint);
    pose = 0;
    time = 0;
}

Skeleton* Unit::currentSkeleton() const {
    if (!poses || pose < 0 || pose >= poseCount) return nullptr;
    return poses[pose];
}

void Unit::setPoseBy(int poseIndex, float phase) {
    if (!poses || poseIndex < 0 || poseIndex >= poseCount) return;
    pose = poseIndex;
    const Skeleton* skeleton = poses[poseIndex];
    if (!skeleton) {
        time = 0;
        return;
    }
    // Duration 30 at phase 0.5 gives time 15. NaN and values beyond int32 are handled before the
    // cast, which would be undefined for them.
    double t = std::trunc(double(skeleton->duration) * double(phase));
    time = std::isnan(t) ? 0 : static_cast<int32_t>(std::fmax(std::fmin(t, INT32_MAX), INT32_MIN));
}

void Unit::animateBy(const Matrix4* base) {
    if (!poses || poseCount == 0) return;
    // Working from a copy lets base point at one of this unit's own part matrices, which the loop
    // overwrites.
    Matrix4 start;
    if (base)
        start = *base;
    else
        qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, start.m);
    const Skeleton* skeleton = currentSkeleton();
    if (!skeleton) return;
    // Dividing by duration + 1 keeps the end time reachable: with duration 30, time 30 stays 30
    // and 31 becomes 0.
    const int32_t t = time % (skeleton->duration + 1);
    for (int k = 0; k < partCount && k < skeleton->nodeCount; ++k) {
        const SkeletonNode& node = skeleton->node(k);
        UnitPart& part = parts[k];
        // A parent needs a lower node index than its children, or they would chain onto its matrix
        // from the previous call.
        Matrix4 m = node.parent < 0 ? start : parts[node.parent].matrix;
        node.transformBy(m, t, part.positionScale, false);
        part.matrix = m;
        part.worldPosition = {m[12], m[13], m[14]};
        part.worldCentre = part.shape ? transformPointBy(m, part.shape->centre) : part.worldPosition;
    }
}

void Unit::bindTextures() {
    for (int i = 0; i < partCount; ++i)
        if (parts[i].shape) parts[i].shape->bindTextures();
}
