#include "engine/ShapeManager.h"

#include <cstring>

#include "engine/ClassTags.h"

namespace {
ItemArchive shapeArchive;

const NamePool<Shape>::Texts kTexts = {
    "reserved dataMemory overflow(%d/%d) - initBy()",
    "insufficient memory for dataMemory(%d) - initBy()",
    "sizeOfShapeBuffer is zero-getShapePtrBy()",
    "shape overflow(%d)-getShapePtrBy()",
    "shape name too long(%s)-getShapePtrBy()",
};
}  // namespace

ShapeManager::~ShapeManager() { release(); }

int ShapeManager::getDataSizeBy(int capacity, int poolSize) {
    return static_cast<int>(NamePool<Shape>::dataSizeBy(capacity, poolSize));
}

void ShapeManager::clear() { pool.clear(); }

void ShapeManager::release() { pool.release(); }

void ShapeManager::initBy(const char* folder, int capacity, int sourceKind, int poolSize, void* reservedMemory,
                          int reservedSize) {
    pool.initBy(capacity, sourceKind, poolSize, reservedMemory, reservedSize, shapeManagerTag, kTexts);
    if (folder && std::strcmp(folder, ".") != 0) {
        std::snprintf(pool.folder, sizeof pool.folder, "%s", folder);
        toUpperPath(pool.folder);
    }
}

void ShapeManager::openItemFile() { shapeArchive.openBy("Data\\Shape.dat", shapeManagerTag); }
int ShapeManager::findItemBy(const char* name) { return shapeArchive.findItemBy(name); }
FILE* ShapeManager::getItemFileBy(const char* name) { return shapeArchive.getItemFileBy(name, shapeManagerTag); }
void ShapeManager::closeItemFile() { shapeArchive.close(); }

Shape* ShapeManager::getShapePtrBy(const char* name, int bind) {
    char key[64];
    if (!NamePool<Shape>::normalizeBy(name, key, shapeManagerTag, kTexts)) return nullptr;
    if (pool.capacity == 0) shapeManagerTag.errorTermination("%s", kTexts.zeroCapacity);
    NameNode** slot = nullptr;
    if (Shape* found = pool.findBy(key, &slot)) {
        (void)bind;
        return found;
    }
    if (pool.count >= pool.capacity) shapeManagerTag.errorTermination(kTexts.full, pool.count);

    Shape& shape = pool.items[pool.count];
    switch (pool.sourceKind) {
        case SHAPE_SOURCE_ARCHIVE:
            shape.loadShpFormatFrom(getItemFileBy(key), pool.poolFree(), pool.poolLeft(), key);
            break;
        case SHAPE_SOURCE_SHP:
        case SHAPE_SOURCE_OBJ: {
            char path[512];
            const char* ext = pool.sourceKind == SHAPE_SOURCE_SHP ? "shp" : "obj";
            if (pool.folder[0])
                std::snprintf(path, sizeof path, "%s\\%s.%s", pool.folder, key, ext);
            else
                std::snprintf(path, sizeof path, "%s.%s", key, ext);
            shape.loadFrom(path, pool.poolFree(), pool.poolLeft());
            break;
        }
        default:
            shapeManagerTag.errorTermination("unknown source kind(%d)-getShapePtrBy()", pool.sourceKind);
    }
    pool.usePool(shape.dataSize);
    pool.addBy(key, slot);
    return &shape;
}

void ShapeManager::releaseShapes() { pool.releaseItems(); }
