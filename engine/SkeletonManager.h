#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/NamePool.h"
#include "engine/Skeleton.h"

enum SkeletonSourceKind : int32_t { SKELETON_SOURCE_SKE = 0, SKELETON_SOURCE_ASE = 1, SKELETON_SOURCE_ARCHIVE = 2 };

// The counterpart of ShapeManager for animations: skeletons loaded on first request by name.
class SkeletonManager {
public:
    SkeletonManager() { clear(); }
    virtual ~SkeletonManager();
    SkeletonManager(const SkeletonManager&) = delete;
    SkeletonManager& operator=(const SkeletonManager&) = delete;

    static int getDataSizeBy(int capacity, int poolSize);

    void clear();
    void release();
    // The folder is kept as given; none means ".".
    void initBy(const char* folder, int capacity, int sourceKind, int poolSize, void* reservedMemory,
                int reservedSize);

    // The shared animation archive "Data\Skeleton.dat", opened once for the process.
    static void openItemFile();
    static int findItemBy(const char* name);
    static FILE* getItemFileBy(const char* name);
    static void closeItemFile();

    // Null for an empty name or one beginning with '.'.
    Skeleton* getSkeletonPtrBy(const char* name);
    void releaseSkeletons();

    int count() const { return pool.count; }
    int capacity() const { return pool.capacity; }
    int poolUsed() const { return pool.poolUsed; }
    const char* folder() const { return pool.folder; }

private:
    NamePool<Skeleton> pool;
};
