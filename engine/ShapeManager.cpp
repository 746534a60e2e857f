/*
 * Hands out shapes by name from a pool, with a loader that reads them from an archive or from
 * separate shp or obj files and then binds their textures. The suffix, flags and recolour values
 * held here apply to shapes as they load, and recolouring is also passed on to those already in
 * the pool. Initializing releases the earlier contents and resets these settings, so they have to
 * be set afterwards.
 */
#include "engine/ShapeManager.h"

#include <cstring>

#include "engine/ClassTags.h"
#include "engine/ItemNameSource.h"

namespace {
// One archive serves all managers, so opening or closing it through one affects the others.
ItemArchive shapeArchive;

// Filled by position: the order must match the members of Texts, and the placeholders the
// arguments passed with them.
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

void ShapeManager::clear() {
    pool.clear();
    suffix[0] = '\0';
    flags = 0;
    for (float& v : recolour) v = 0.0f;
}

void ShapeManager::release() {
    pool.release();
    clear();
}

void ShapeManager::initBy(const char* folder, int capacity, int sourceKind, int poolSize, void* reservedMemory,
                          int reservedSize) {
    release();
    pool.initBy(capacity, sourceKind, poolSize, reservedMemory, reservedSize, shapeManagerTag, kTexts);
    // A null folder or "." leaves the folder as the pool's own initialization set it. Longer names
    // are cut to the buffer's size.
    if (folder && std::strcmp(folder, ".") != 0) {
        std::snprintf(pool.folder, sizeof pool.folder, "%s", folder);
        toUpperPath(pool.folder);
    }
}

void ShapeManager::openItemFile() { shapeArchive.openBy("Data\\Shape.dat", shapeManagerTag); }
bool ShapeManager::isItemFileOpen() { return shapeArchive.isOpen(); }
int ShapeManager::findItemBy(const char* name) { return shapeArchive.findItemBy(name); }
FILE* ShapeManager::getItemFileBy(const char* name) { return shapeArchive.getItemFileBy(name, shapeManagerTag); }
void ShapeManager::closeItemFile() { shapeArchive.close(); }

Shape* ShapeManager::getShapePtrBy(const char* name, int bind) {
    Shape* shape = pool.getBy(name, shapeManagerTag, kTexts, [&](Shape& fresh, const char* key) {
        // The texture names a shape holds were read from the shape's own file.
        char path[512] = {};
        switch (pool.sourceKind) {
            case SHAPE_SOURCE_ARCHIVE:
                // The shape is read straight into the pool's remaining memory, so the free pointer
                // and the space left must be taken at the moment of loading.
                fresh.loadShpFormatFrom(getItemFileBy(key), pool.poolFree(), pool.poolLeft(), key, shapeArchive.path());
                std::snprintf(path, sizeof path, "%s", shapeArchive.path());
                break;
            case SHAPE_SOURCE_SHP:
            case SHAPE_SOURCE_OBJ:
                pool.filePathBy(path, key, pool.sourceKind == SHAPE_SOURCE_SHP ? "shp" : "obj");
                fresh.loadFrom(path, pool.poolFree(), pool.poolLeft());
                break;
            default:
                shapeManagerTag.errorTermination("unknown source kind(%d)-getShapePtrBy()", pool.sourceKind);
        }
        // A named local, so that it lives until bindTextureBy has returned.
        const ItemNameSource source(path);
        fresh.bindTextureBy(suffix, flags, recolour[0], recolour[1], recolour[2], recolour[3], recolour[4],
                            recolour[5]);
    });
    // Done outside the loader, so it applies to whatever shape the pool returns, not just a fresh
    // one.
    if (shape && bind == 1) shape->bindTextures();
    return shape;
}

void ShapeManager::releaseShapes() { pool.releaseItems(); }

void ShapeManager::setRecolourBy(const char* newSuffix, int newFlags, float hue1, float saturation1, float value1,
                                 float hue2, float saturation2, float value2) {
    // The suffix affects later loads; shapes already in the pool keep the texture ids they were
    // bound with.
    std::snprintf(suffix, sizeof suffix, "%s", newSuffix ? newSuffix : "");
    flags = newFlags;
    if (newFlags & kShapeRecolourFlag)
        recolourBy(hue1, saturation1, value1, hue2, saturation2, value2);
    else
        clearRecolour();
}

void ShapeManager::recolourBy(float hue1, float saturation1, float value1, float hue2, float saturation2,
                              float value2) {
    const float values[6] = {hue1, saturation1, value1, hue2, saturation2, value2};
    for (int i = 0; i < 6; ++i) recolour[i] = values[i];
    // Sets the flag even when called directly, so shapes loaded later are bound with the same
    // recolouring as those updated below.
    flags |= kShapeRecolourFlag;
    for (int i = 0; i < pool.count; ++i) pool.items[i].recolourBy(hue1, saturation1, value1, hue2, saturation2, value2);
}

void ShapeManager::clearRecolour() {
    flags &= ~kShapeRecolourFlag;
    for (float& v : recolour) v = 0.0f;
    // The images come back at each texture's next bind, not here.
    for (int i = 0; i < pool.count; ++i) pool.items[i].reloadTextures();
}
