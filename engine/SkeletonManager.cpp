/*
 * Keeps skeletons by name in a fixed pool and loads one when its name is first requested. The pool
 * does the lookup and bookkeeping, while the loader passed to it chooses between the shared
 * archive and loose files by the source kind given to initBy. With the archive as source,
 * openItemFile must come before the first request.
 */
#include "engine/SkeletonManager.h"

#include <cstring>

#include "engine/ClassTags.h"

namespace {
// One archive for the whole process: closing it affects every manager that loads from it.
ItemArchive skeletonArchive;

// The order must match the fields of Texts, and each text's placeholders the arguments the pool
// supplies.
const NamePool<Skeleton>::Texts kTexts = {
    "reserved dataMemory overflow(%d/%d)-loadFrom()",
    "insufficient memory for dataMemory(%d)-loadFrom()",
    "sizeOfSkeletonBuffer is zero-getSkeletonPtrBy()",
    "skeleton overflow(%d)-getSkeletonPtrBy()",
    "skeleton name too long(%s)-getSkeletonPtrBy()",
};
}  // namespace

SkeletonManager::~SkeletonManager() { release(); }

int SkeletonManager::getDataSizeBy(int capacity, int poolSize) {
    return static_cast<int>(NamePool<Skeleton>::dataSizeBy(capacity, poolSize));
}

void SkeletonManager::clear() { pool.clear(); }

void SkeletonManager::release() { pool.release(); }

void SkeletonManager::initBy(const char* folder, int capacity, int sourceKind, int poolSize, void* reservedMemory,
                             int reservedSize) {
    pool.initBy(capacity, sourceKind, poolSize, reservedMemory, reservedSize, skeletonManagerTag, kTexts);
    // A folder name too long for the buffer is cut short and still terminated.
    std::snprintf(pool.folder, sizeof pool.folder, "%s", folder ? folder : ".");
}

void SkeletonManager::openItemFile() { skeletonArchive.openBy("Data\\Skeleton.dat", skeletonManagerTag); }
int SkeletonManager::findItemBy(const char* name) { return skeletonArchive.findItemBy(name); }
FILE* SkeletonManager::getItemFileBy(const char* name) {
    return skeletonArchive.getItemFileBy(name, skeletonManagerTag);
}
void SkeletonManager::closeItemFile() { skeletonArchive.close(); }

Skeleton* SkeletonManager::getSkeletonPtrBy(const char* name) {
    // The loader writes straight into the pool's free space, so the skeleton's data lies in the
    // manager's block.
    return pool.getBy(name, skeletonManagerTag, kTexts, [&](Skeleton& fresh, const char* key) {
        switch (pool.sourceKind) {
            case SKELETON_SOURCE_ARCHIVE:
                // The item name and the archive path are passed for error reports.
                fresh.loadSkeFormatFrom(getItemFileBy(key), pool.poolFree(), pool.poolLeft(), key,
                                        skeletonArchive.path());
                break;
            case SKELETON_SOURCE_SKE:
            case SKELETON_SOURCE_ASE: {
                char path[512];
                pool.filePathBy(path, key, pool.sourceKind == SKELETON_SOURCE_SKE ? "ske" : "ase");
                fresh.loadFrom(path, pool.poolFree(), pool.poolLeft());
                break;
            }
            default:
                skeletonManagerTag.errorTermination("unknown source kind(%d)-getSkeletonPtrBy()", pool.sourceKind);
        }
    });
}

// Skeleton pointers obtained earlier must not be used after this.
void SkeletonManager::releaseSkeletons() { pool.releaseItems(); }
