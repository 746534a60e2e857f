#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/NamePool.h"
#include "engine/Shape.h"

// Where a manager's shapes come from.
enum ShapeSourceKind : int32_t { SHAPE_SOURCE_SHP = 0, SHAPE_SOURCE_OBJ = 1, SHAPE_SOURCE_ARCHIVE = 2 };

// The recolour bit of the texture flags a manager passes on.
constexpr int32_t kShapeRecolourFlag = 2;

// A fixed pool of shapes loaded on first request by name, from the mesh archive or from loose
// files, all in one block; pointers handed out stay valid until releaseShapes.
class ShapeManager {
public:
    ShapeManager() { clear(); }
    virtual ~ShapeManager();
    ShapeManager(const ShapeManager&) = delete;
    ShapeManager& operator=(const ShapeManager&) = delete;

    // Bytes a manager of this capacity and pool needs as reserved memory.
    static int getDataSizeBy(int capacity, int poolSize);

    void clear();
    void release();
    void initBy(const char* folder, int capacity, int sourceKind, int poolSize, void* reservedMemory,
                int reservedSize);

    // The shared mesh archive "Data\Shape.dat", opened once for the process.
    static void openItemFile();
    static bool isItemFileOpen();
    static int findItemBy(const char* name);
    static FILE* getItemFileBy(const char* name);
    static void closeItemFile();

    // Null for an empty name or one beginning with '.'; bind 1 makes its textures resident.
    Shape* getShapePtrBy(const char* name, int bind);
    // The index-th shape loaded, or null outside those loaded.
    Shape* getShapePtrAt(int index) { return index >= 0 && index < pool.count ? &pool.items[index] : nullptr; }
    void releaseShapes();

    // The suffix goes to the textures of shapes loaded from now on; flags with the recolour bit
    // recolour the loaded shapes' textures with the six values, flags without it clear that.
    void setRecolourBy(const char* suffix, int flags, float hue1, float saturation1, float value1, float hue2,
                       float saturation2, float value2);
    void recolourBy(float hue1, float saturation1, float value1, float hue2, float saturation2, float value2);
    void clearRecolour();

    int count() const { return pool.count; }
    int capacity() const { return pool.capacity; }
    int poolUsed() const { return pool.poolUsed; }
    const NameNode* nameNode(int index) const { return &pool.nodes[index]; }
    const char* folder() const { return pool.folder; }
    const char* textureSuffix() const { return suffix; }
    int recolourFlags() const { return flags; }

private:
    NamePool<Shape> pool;
    char suffix[256];
    int32_t flags;
    float recolour[6];
};
