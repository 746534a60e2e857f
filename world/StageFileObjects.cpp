#include <cstdio>
#include <memory>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/FileHelpers.h"
#include "engine/ItemNameSource.h"
#include "engine/Scrambler.h"
#include "platform/base/GamePath.h"
#include "world/Stage.h"
#include "world/StageFileReader.h"

namespace {

// The records the pool can be offered: all of them up to the one that finds it full.
constexpr int kOfferedObjects = kObjectCapacity + 1;

// Shading colours of the cache, red, green, blue, alpha, read and written a chunk at a time.
constexpr int kColorChunk = 4096;

bool readColors(FILE* file, PackedColor* colors, int count) {
    static unsigned char bytes[kColorChunk * 4];
    for (int done = 0; done < count;) {
        const int n = count - done < kColorChunk ? count - done : kColorChunk;
        if (scrambledRead(bytes, 4, size_t(n), file) != size_t(n)) return false;
        for (int i = 0; i < n; ++i) colors[done + i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
        done += n;
    }
    return true;
}

bool writeColors(FILE* file, const PackedColor* colors, int count) {
    static unsigned char bytes[kColorChunk * 4];
    for (int done = 0; done < count;) {
        const int n = count - done < kColorChunk ? count - done : kColorChunk;
        for (int i = 0; i < n; ++i) {
            const PackedColor& c = colors[done + i];
            bytes[4 * i] = c.red;
            bytes[4 * i + 1] = c.green;
            bytes[4 * i + 2] = c.blue;
            bytes[4 * i + 3] = c.alpha;
        }
        if (scrambledWrite(bytes, 4, size_t(n), file) != size_t(n)) return false;
        done += n;
    }
    return true;
}

}  // namespace

void Stage::loadObjectInfoFrom(const char* name, int mode) {
    objectTypeCount = 0;
    objectShapeManager.releaseShapes();
    objectSkeletonManager.releaseSkeletons();
    clearObjects();
    isObjectShadingCacheLoaded = 0;

    StageFileReader file;
    file.openBy(mapFolder, name, "can not open file %s-loadObjectInfoFrom()", "loadObjectInfoFrom");
    reportProgressBy(0, 0, "check version");
    file.checkVersion();
    file.readSectionLength();
    const int32_t count = file.readCount("object", INT32_MAX);
    const int offered = count < kOfferedObjects ? count : kOfferedObjects;
    static ObjectInfo records[kOfferedObjects];
    static unsigned char batch[kObjectReadBatch * kObjectRecordSize];
    for (int i = 0; i < offered; ++i) {
        ObjectInfo& o = records[i];
        decodeObjectRecord(file.batchedRecordBy(i, offered, kObjectRecordSize, kObjectReadBatch, batch), o);
        if (!allFinite({o.position.x, o.position.y, o.position.z, o.orientation.x, o.orientation.y, o.orientation.z,
                        o.orientation.w}))
            stageTag.errorTermination("invalid object %d in file %s - loadObjectInfoFrom()", i, file.path());
    }
    file.close();
    // The model and animation names are the stage file's: a missing one is its fault.
    const ItemNameSource source(file.path());

    char base[kNameSize];
    removeFileExtension(name, base);
    char cachePath[2 * kNameSize + 40];
    std::snprintf(cachePath, sizeof cachePath, "%s/Temp-%s-objectShadingInfo.dat", mapFolder, base);
    if (mode == 0) {
        // A cache written for other objects would light these with its colours: it is used only
        // when it holds exactly the colours these objects take, static and dynamic.
        int64_t claimed = 0;
        for (int i = 0; i < offered && i < kObjectCapacity; ++i)
            if (const Shape* shape = objectShapeManager.getShapePtrBy(records[i].modelName, 1))
                claimed += 2 * int64_t(shape->vertexCount);
        if (FILE* cache = platform::openGameFile(cachePath, "rb")) {
            std::unique_ptr<FILE, int (*)(FILE*)> closer(cache, std::fclose);
            reportProgressBy(0, 0, "load object shading data");
            unsigned char word[4];
            if (scrambledRead(word, 4, 1, cache) == 1) {
                const int32_t colors = loadI32(word);
                if (colors >= 0 && colors <= kShadingCacheCapacity && colors == claimed &&
                    readColors(cache, objectShapeElementShadingColorHeap, colors))
                    isObjectShadingCacheLoaded = 1;
            }
            // The objects claim the heap from its start, in the cache's order.
            objectShadingColorCount = 0;
        }
    }

    for (int i = 0; i < offered; ++i) {
        if (i % 2 == 0) reportProgressBy(0, i, "load object %d", i);
        if (addObjectBy(records[i]) < 0) break;
    }

    if (mode == 1 && !isObjectShadingCacheLoaded) {
        reportProgressBy(0, 0, "save object shading data");
        platform::AtomicFileWriter writer(cachePath);
        if (FILE* out = writer.file()) {
            unsigned char word[4];
            storeI32(word, objectShadingColorCount);
            if (scrambledWrite(word, 4, 1, out) == 1 &&
                writeColors(out, objectShapeElementShadingColorHeap, objectShadingColorCount))
                writer.commit();
        }
    }
}
