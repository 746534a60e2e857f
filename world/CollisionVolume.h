#pragma once
#include <cstdint>

#include "engine/Vector3.h"
#include "world/CollisionBlock.h"
#include "world/CollisionNode.h"
#include "world/CollisionPlane.h"
#include "world/CollisionUnit.h"
#include "world/MovingObjectEntry.h"

class Shape;
struct Matrix4;

// The world's solid triangles in a grid of octrees, on fixed pools carved from one block.
// Records name each other by index, so a plane's index means the same on every station.
class CollisionVolume {
public:
    static constexpr int kMaxDepth = 8;
    static constexpr uint16_t kEmptyCell = 0xFFFF;

    template <typename T>
    struct Pool {
        int32_t capacity;
        T* array;
        int32_t freeHead;
        int32_t used;
        // One past the highest record handed out since the last reset: from there on the records
        // hold what that reset left, but for the first one's back link, so the next reset stops
        // after that one.
        int32_t reach;
    };

    static constexpr int64_t getDataSizeBy(int64_t planes, int64_t nodes, int64_t units, int64_t blocks,
                                           int64_t entries) {
        return planes * int64_t(sizeof(CollisionPlane)) + nodes * int64_t(sizeof(CollisionNode)) +
               units * int64_t(sizeof(CollisionUnit)) + blocks * int64_t(sizeof(CollisionBlock)) +
               entries * int64_t(sizeof(uint16_t));
    }

    CollisionVolume() { clear(); }
    ~CollisionVolume();
    CollisionVolume(const CollisionVolume&) = delete;
    CollisionVolume& operator=(const CollisionVolume&) = delete;

    void clear();
    void release();
    void initBy(int32_t planes, int32_t nodes, int32_t units, int32_t blocks, int32_t indexEntries,
                void* reservedMemory, int32_t reservedSize);
    // Empties every pool and starts a volume over the box, nz x nx x ny cells.
    void setBy(const Vector3& min, const Vector3& max, int32_t nz, int32_t nx, int32_t ny, float newMargin,
               int32_t newSplitCount, int32_t newDepth);

    void resetPlanePool();
    void resetNodePool();
    void resetUnitPool();
    void resetBlockPool();
    CollisionPlane* getNextFreePlanePtr();
    CollisionNode* getNextFreeNodePtr();
    CollisionUnit* getNextFreeUnitPtr();
    CollisionBlock* getNextFreeBlockPtrBy(const Vector3& min, const Vector3& max);
    void releaseNodeBy(CollisionNode* node);
    void releaseBlockBy(CollisionBlock* block);

    // Building (CollisionVolumeBuild.cpp). A triangle beyond the grown box, or with a corner
    // that is not finite, takes no plane and gives none.
    CollisionPlane* addPlaneBy(uint32_t flags, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                               CollisionUnit* unit, int32_t partIndex, int32_t vertex0, int32_t vertex1,
                               int32_t vertex2);
    int insertPlaneBy(CollisionBlock* block, CollisionPlane* plane, int32_t levels);
    void addUnitPlaneBy(uint32_t flags, CollisionUnit* unit, int32_t partIndex, int32_t vertex0, int32_t vertex1,
                        int32_t vertex2, const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // Every collision triangle of the shape under matrix (null: the current modelview).
    CollisionUnit* addShapeBy(int32_t id, const Shape& shape, const Matrix4* matrix);

    // Queries (CollisionVolumeQuery.cpp). plane gets the contact plane (normal, distance).
    int collideSphereBy(float radius, const Vector3& start, const Vector3& motion, float bounce, Vector3& outEnd,
                        Vector3& outSlide, float& outRemaining, float* outPlane, const Vector3* guide,
                        const MovingObjectEntry* list, int32_t listCount);
    int collideMovingSphereBy(float radius, const Vector3& start, const Vector3& motion, float step, float bounce,
                              Vector3& outEnd, Vector3& outSlide, float& outRemaining, float* outPlane,
                              const Vector3* guide, const MovingObjectEntry* list, int32_t listCount);
    int slideSphereBy(const CollisionBlock& leaf, float radius, const Vector3& start, const Vector3& motion,
                      float bounce, Vector3& outEnd, Vector3& outSlide, float& outRemaining, float* outPlane,
                      const Vector3* guide, const MovingObjectEntry* list, int32_t listCount) const;
    const CollisionPlane* collideLineBy(const Vector3& start, const Vector3& end, Vector3& outPoint,
                                        const MovingObjectEntry* list, int32_t listCount) const;

    // Records by index. The plane lookup for indices from outside answers null outside the
    // planes in use.
    CollisionPlane& plane(int32_t i) { return planes.array[i]; }
    const CollisionPlane& plane(int32_t i) const { return planes.array[i]; }
    CollisionNode& node(int32_t i) { return nodes.array[i]; }
    const CollisionNode& node(int32_t i) const { return nodes.array[i]; }
    CollisionUnit& unit(int32_t i) { return units.array[i]; }
    const CollisionBlock& block(int32_t i) const { return blocks.array[i]; }
    CollisionBlock& block(int32_t i) { return blocks.array[i]; }
    const CollisionPlane* findPlaneBy(int32_t index) const;
    CollisionPlane* findPlaneBy(int32_t index);
    int32_t indexOf(const CollisionPlane* p) const { return p ? int32_t(p - planes.array) : -1; }
    int32_t indexOf(const CollisionNode* n) const { return n ? int32_t(n - nodes.array) : -1; }
    int32_t indexOf(const CollisionUnit* u) const { return u ? int32_t(u - units.array) : -1; }
    int32_t indexOf(const CollisionBlock* b) const { return b ? int32_t(b - blocks.array) : -1; }
    // The block of grid cell (x, y, z), or -1.
    int32_t cellBlockIndex(int32_t x, int32_t y, int32_t z) const;
    // A grid coordinate of a position along axis (0 x, 1 y, 2 z), clamped to the grid.
    int32_t cellOf(float position, int axis) const;
    int32_t axisCount(int axis) const { return axis == 0 ? countX : (axis == 1 ? countY : countZ); }
    float axisCellSize(int axis) const { return axis == 0 ? sizeX : (axis == 1 ? sizeY : sizeZ); }

    int32_t dataSize;
    unsigned char* dataMemory;
    int32_t owned;
    Pool<CollisionPlane> planes;
    Pool<CollisionNode> nodes;
    Pool<CollisionUnit> units;
    Pool<CollisionBlock> blocks;
    int32_t blockIndexCapacity;
    uint16_t* blockIndexTable;
    int32_t cellCount;
    Vector3 boxMin;
    Vector3 boxMax;
    int32_t countZ;
    int32_t countX;
    int32_t countY;
    float sizeZ;
    float sizeX;
    float sizeY;
    float margin;
    int32_t splitCount;
    int32_t depth;
    int32_t lastSphereResult;

private:
    [[noreturn]] void terminateWithPools(const char* what) const;
    // insertPlaneBy for a block whose box the plane is known to touch.
    void insertTouchingPlaneBy(CollisionBlock* block, CollisionPlane* plane, int32_t levels);
    const CollisionPlane* traceLineBy(const CollisionBlock& block, float t0, float t1, const Vector3& a,
                                      const Vector3& z, Vector3& outPoint, float& best, const MovingObjectEntry* list,
                                      int32_t listCount) const;
};
