/*
 * Manages the one memory block behind the collision grid and hands out the records that building
 * and queries work on. initBy carves the block into four record pools and a table of grid cells,
 * and setBy then empties them and lays a box of cells over the table. It must run in that order,
 * as setBy checks its cell count against the table's capacity. Each pool threads its unused
 * records into a list by index, so taking or returning one costs no search. A size that does not
 * fit or an exhausted pool goes to errorTermination instead of being reported to the caller.
 */
#include "world/CollisionVolume.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/ClassTags.h"

namespace {
// Clears every record and chains them all into the free list in array order. Only the records
// handed out since the last reset, and the free head after them whose back link was cut, can
// differ from what that reset left.
template <typename T>
void resetPool(CollisionVolume::Pool<T>& pool) {
    // With capacity 10 and reach 3, records 0 to 2 were handed out and record 3 lost its back
    // link, so 0 to 3 are rewritten and 4 to 9 are left alone.
    const int32_t end = pool.reach < pool.capacity ? pool.reach + 1 : pool.capacity;
    for (int32_t i = 0; i < end; ++i) {
        T& record = pool.array[i];
        record.clear();
        record.prev = i - 1;
        record.next = i + 1 < pool.capacity ? i + 1 : -1;
    }
    pool.freeHead = pool.capacity > 0 ? 0 : -1;
    pool.used = 0;
    pool.reach = 0;
}

// Takes the head of the free list (null when it is empty); the caller clears it.
template <typename T>
T* takeFromPool(CollisionVolume::Pool<T>& pool) {
    if (pool.freeHead < 0) return nullptr;
    T* record = &pool.array[pool.freeHead];
    // Reach only grows here: a record that was given back and is taken again has an index below
    // it.
    if (pool.freeHead >= pool.reach) pool.reach = pool.freeHead + 1;
    // The link must be read now, because the caller's clear overwrites it.
    pool.freeHead = record->next;
    if (pool.freeHead >= 0) pool.array[pool.freeHead].prev = -1;
    ++pool.used;
    return record;
}

// Pushes the record on the head of the free list, so the next take returns it first. reach stays
// as it is, since the next reset must still restore this record.
template <typename T>
void giveBackToPool(CollisionVolume::Pool<T>& pool, T* record) {
    const int32_t index = static_cast<int32_t>(record - pool.array);
    record->prev = -1;
    record->next = pool.freeHead;
    if (pool.freeHead >= 0) pool.array[pool.freeHead].prev = index;
    pool.freeHead = index;
    --pool.used;
}

template <typename T>
void carvePool(CollisionVolume::Pool<T>& pool, int32_t capacity, unsigned char*& cursor) {
    pool.capacity = capacity;
    pool.array = reinterpret_cast<T*>(cursor);
    // The pool yields nothing until a reset links its records.
    pool.freeHead = -1;
    pool.used = 0;
    pool.reach = capacity;  // fresh memory: the first reset goes through all of it
    cursor += static_cast<size_t>(capacity) * sizeof(T);
}

int32_t atLeastZero(int32_t n) { return n > 0 ? n : 0; }

// The arrays lie back to back without padding. As every record size is a multiple of this
// alignment, each array starts aligned whatever the counts before it, and the 16-bit cell table
// can follow last.
constexpr size_t kRecordAlignment = alignof(CollisionPlane);
static_assert(alignof(CollisionNode) <= kRecordAlignment && alignof(CollisionUnit) <= kRecordAlignment &&
              alignof(CollisionBlock) <= kRecordAlignment);
static_assert(sizeof(CollisionPlane) % kRecordAlignment == 0 && sizeof(CollisionNode) % kRecordAlignment == 0 &&
              sizeof(CollisionUnit) % kRecordAlignment == 0 && sizeof(CollisionBlock) % kRecordAlignment == 0);
}  // namespace

CollisionVolume::~CollisionVolume() { release(); }

// Forgets the memory without freeing it. The constructor runs this on fields not yet set, so it
// must not read any of them.
void CollisionVolume::clear() {
    dataSize = 0;
    dataMemory = nullptr;
    owned = 0;
    planes = {};
    nodes = {};
    units = {};
    blocks = {};
    blockIndexCapacity = 0;
    blockIndexTable = nullptr;
    cellCount = 0;
    boxMin = Vector3::zero;
    boxMax = Vector3::zero;
    countZ = countX = countY = 0;
    sizeZ = sizeX = sizeY = 0.0f;
    margin = 0.0f;
    splitCount = 0;
    depth = 0;
    lastSphereResult = 0;
}

void CollisionVolume::release() {
    // Reserved memory stays with the caller; only a block from malloc is freed here.
    if (owned && dataMemory) std::free(dataMemory);
    clear();
}

// Replaces any earlier memory, and takes negative counts as zero. At most 65535 blocks pass, so
// the highest index, 65534, never equals the empty mark. No grid exists yet afterwards: cellCount
// stays 0 until setBy.
void CollisionVolume::initBy(int32_t planeCount, int32_t nodeCount, int32_t unitCount, int32_t blockCount,
                             int32_t indexEntries, void* reservedMemory, int32_t reservedSize) {
    release();
    planeCount = atLeastZero(planeCount);
    nodeCount = atLeastZero(nodeCount);
    unitCount = atLeastZero(unitCount);
    blockCount = atLeastZero(blockCount);
    indexEntries = atLeastZero(indexEntries);
    // A cell's block is stored in 16 bits with 0xFFFF meaning none.
    if (blockCount > kEmptyCell)
        collisionVolumeTag.errorTermination("block pool too large for blockIndexTable(%d/%d) - initBy()", blockCount,
                                            int(kEmptyCell));
    // Summed in 64 bits, so that a total too large for dataSize is noticed instead of wrapping.
    const int64_t size = getDataSizeBy(planeCount, nodeCount, unitCount, blockCount, indexEntries);
    if (size > std::numeric_limits<int32_t>::max())
        collisionVolumeTag.errorTermination("insufficient memory for dataMemory(%d) - initBy()",
                                            std::numeric_limits<int32_t>::max());
    dataSize = static_cast<int32_t>(size);

    if (reservedMemory) {
        if (reservedSize < dataSize)
            collisionVolumeTag.errorTermination("reserved dataMemory overflow(%d/%d) - initBy()", dataSize,
                                                reservedSize);
        if (reinterpret_cast<std::uintptr_t>(reservedMemory) % kRecordAlignment != 0)
            collisionVolumeTag.errorTermination("reserved dataMemory misaligned - initBy()");
        dataMemory = static_cast<unsigned char*>(reservedMemory);
        owned = 0;
    } else {
        // A request for zero bytes may return null, which would look like a failed allocation, so
        // at least one byte is asked for.
        dataMemory = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(dataSize > 0 ? dataSize : 1)));
        if (!dataMemory)
            collisionVolumeTag.errorTermination("insufficient memory for dataMemory(%d) - initBy()", dataSize);
        owned = 1;
    }

    // The arrays carved here must match the terms of getDataSizeBy, or the cursor would run past
    // the block.
    unsigned char* cursor = dataMemory;
    carvePool(planes, planeCount, cursor);
    carvePool(nodes, nodeCount, cursor);
    carvePool(units, unitCount, cursor);
    carvePool(blocks, blockCount, cursor);
    blockIndexCapacity = indexEntries;
    blockIndexTable = reinterpret_cast<uint16_t*>(cursor);
    for (int32_t i = 0; i < blockIndexCapacity; ++i) blockIndexTable[i] = kEmptyCell;
    resetPlanePool();
    resetNodePool();
    resetUnitPool();
    resetBlockPool();
}

// Every record index or pointer obtained earlier becomes stale, because all four pools are emptied
// first.
void CollisionVolume::setBy(const Vector3& min, const Vector3& max, int32_t nz, int32_t nx, int32_t ny, float newMargin,
                            int32_t newSplitCount, int32_t newDepth) {
    resetPlanePool();
    resetNodePool();
    resetUnitPool();
    resetBlockPool();
    boxMin = min;
    boxMax = max;
    countZ = nz;
    countX = nx;
    countY = ny;
    // Two negative counts would multiply to a positive cell count: every count must be 1 or more.
    cellCount = 0;
    if (nz < 1 || nx < 1 || ny < 1)
        collisionVolumeTag.errorTermination("non-zero size required(%dx%dx%d)-setBy()", nz, nx, ny);
    int64_t cells = 0;
    // Three counts of 2000000000 exceed even 64 bits; the product then becomes the largest value
    // and fails the capacity check below.
    if (__builtin_mul_overflow(int64_t(nz), int64_t(nx), &cells) || __builtin_mul_overflow(cells, int64_t(ny), &cells))
        cells = INT64_MAX;
    if (cells > blockIndexCapacity)
        collisionVolumeTag.errorTermination("blockIndexTable overflow((%dx%dx%d=%d)/%d) - setBy()", nz, nx, ny,
                                            static_cast<int32_t>(std::min<int64_t>(cells, INT32_MAX)),
                                            blockIndexCapacity);
    // Narrowing loses nothing, as cells is no larger than the 32-bit capacity.
    cellCount = static_cast<int32_t>(cells);
    margin = newMargin;
    splitCount = newSplitCount;
    depth = newDepth;
    sizeZ = (max.z - min.z) / static_cast<float>(nz);
    sizeX = (max.x - min.x) / static_cast<float>(nx);
    sizeY = (max.y - min.y) / static_cast<float>(ny);
    if (depth > kMaxDepth)
        collisionVolumeTag.errorTermination("blockRecursionLimit overflow(%d/%d)-setBlockPtrBufferBy()", depth,
                                            kMaxDepth);
    // Old entries would name blocks that are free again, so the whole table is emptied, including
    // entries beyond cellCount.
    for (int32_t i = 0; i < blockIndexCapacity; ++i) blockIndexTable[i] = kEmptyCell;
}

void CollisionVolume::resetPlanePool() { resetPool(planes); }
void CollisionVolume::resetNodePool() { resetPool(nodes); }
void CollisionVolume::resetUnitPool() { resetPool(units); }
void CollisionVolume::resetBlockPool() { resetPool(blocks); }

// Reports the use of all four pools, whichever ran out. It does not return, so the getters below
// need no path for a null record.
void CollisionVolume::terminateWithPools(const char* what) const {
    collisionVolumeTag.errorTermination("%s\nplane:%d/%d\nnode:%d/%d\nunit:%d/%d\nblock:%d/%d", what, planes.used,
                                        planes.capacity, nodes.used, nodes.capacity, units.used, units.capacity,
                                        blocks.used, blocks.capacity);
}

CollisionPlane* CollisionVolume::getNextFreePlanePtr() {
    CollisionPlane* p = takeFromPool(planes);
    if (!p) terminateWithPools("not enoush free plane-getNextFreePlanePtr()");
    p->clear();
    return p;
}

CollisionNode* CollisionVolume::getNextFreeNodePtr() {
    CollisionNode* n = takeFromPool(nodes);
    if (!n) terminateWithPools("not enoush free node-getNextFreeNodePtr()");
    n->clear();
    return n;
}

// Clearing drops the free-list link still held in next and empties both chains, so the first plane
// added to the unit ends them with -1.
CollisionUnit* CollisionVolume::getNextFreeUnitPtr() {
    CollisionUnit* u = takeFromPool(units);
    if (!u) terminateWithPools("not enoush free unit-getNextFreeUnitPtr()");
    u->clear();
    return u;
}

CollisionBlock* CollisionVolume::getNextFreeBlockPtrBy(const Vector3& min, const Vector3& max) {
    CollisionBlock* b = takeFromPool(blocks);
    if (!b) terminateWithPools("not enoush free block-getNextFreeBlockPtrBy()");
    b->clear();
    b->min = min;
    b->max = max;
    return b;
}

// Overwrites the node's prev and next without mending its neighbours. A caller walking a list must
// read next beforehand, as the split of a block does.
void CollisionVolume::releaseNodeBy(CollisionNode* node) { giveBackToPool(nodes, node); }
// Returns the block record alone; its nodes and children are not released with it.
void CollisionVolume::releaseBlockBy(CollisionBlock* block) { giveBackToPool(blocks, block); }

// Planes are never given back, so they are taken in array order and those in use are exactly 0 to
// used - 1. After five planes, index 4 is found and 5 gives null.
const CollisionPlane* CollisionVolume::findPlaneBy(int32_t index) const {
    return index >= 0 && index < planes.used ? &planes.array[index] : nullptr;
}

CollisionPlane* CollisionVolume::findPlaneBy(int32_t index) {
    return index >= 0 && index < planes.used ? &planes.array[index] : nullptr;
}

int32_t CollisionVolume::cellBlockIndex(int32_t x, int32_t y, int32_t z) const {
    // x runs fastest, then z, then y: with countX 4 and countZ 3, cell x 1, y 2, z 1 is entry (2 *
    // 3 + 1) * 4 + 1 = 29. The coordinates are not checked and must lie in the grid, as those from
    // cellOf do.
    const uint16_t entry = blockIndexTable[(y * countZ + z) * countX + x];
    return entry == kEmptyCell ? -1 : entry;
}

// With an origin of -50, cells of 25 and a count of 4, position 10 gives 2.4 and so cell 2, while
// 500 gives 22 and is held to cell 3. Positions in the margin around the box thus use the border
// cells.
int32_t CollisionVolume::cellOf(float position, int axis) const {
    const float origin = axis == 0 ? boxMin.x : (axis == 1 ? boxMin.y : boxMin.z);
    const float cell = (position - origin) / axisCellSize(axis);
    const int32_t last = axisCount(axis) - 1;
    // Clamped while still a float: the truncation of a huge value or of NaN is undefined.
    if (!(cell > 0.0f)) return 0;
    if (cell >= static_cast<float>(last)) return last;
    return static_cast<int32_t>(cell);
}
