/*
 * Keeps light factors in a fixed pool and moves them between memory and the records of a stage
 * file. Adding fills the slot at firstFree and then looks upward for the next free one; the
 * ambient, directional and point variants only prepare a factor for addFactorBy. loadFrom and
 * writeLightBlock must agree on one order: count, first free, the records, then the changed word.
 */
#include "engine/Light.h"

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/Scrambler.h"

// Fields sit at fixed offsets: three words, four colour bytes at 12, position at 16, direction at
// 28 and range at 40. encodeLightFactor has to mirror any change here.
void decodeLightFactor(const unsigned char* p, LightFactor& f) {
    f.index = loadI32(p);
    f.used = loadI32(p + 4);
    f.kind = loadI32(p + 8);
    f.color = {p[12], p[13], p[14], p[15]};
    f.position = {loadF32(p + 16), loadF32(p + 20), loadF32(p + 24)};
    f.direction = {loadF32(p + 28), loadF32(p + 32), loadF32(p + 36)};
    f.range = loadF32(p + 40);
}

void encodeLightFactor(const LightFactor& f, unsigned char* p) {
    storeI32(p, f.index);
    storeI32(p + 4, f.used);
    storeI32(p + 8, f.kind);
    p[12] = f.color.red;
    p[13] = f.color.green;
    p[14] = f.color.blue;
    p[15] = f.color.alpha;
    storeF32(p + 16, f.position.x);
    storeF32(p + 20, f.position.y);
    storeF32(p + 24, f.position.z);
    storeF32(p + 28, f.direction.x);
    storeF32(p + 32, f.direction.y);
    storeF32(p + 36, f.direction.z);
    storeF32(p + 40, f.range);
}

// With count 3 and slots 0 and 2 in use, firstFree is 1: the factor goes to 1, the scan passes 2
// and stops at 3, so the next factor extends the pool.
void Light::addFactorBy(const LightFactor& factor) {
    if (firstFree >= kPoolSize) lightTag.errorTermination("factorPool overflow(%d) - addFactorBy()", firstFree);
    if (firstFree == count) {
        ++count;
        // A cleared pool is never wiped: the slot past the mark is freed as the mark moves.
        if (count < kPoolSize) factorPool[count].used = 0;
    }
    LightFactor& slot = factorPool[firstFree];
    slot = factor;
    // Overwrites the caller's index and used, so a factor copied from another slot can be passed
    // in.
    slot.index = firstFree;
    slot.used = 1;
    int next = firstFree + 1;
    while (next < count && factorPool[next].used) ++next;
    firstFree = next;
    changed = 1;
}

void Light::addAmbientFactorBy(PackedColor color) {
    LightFactor f{};
    f.kind = LIGHT_AMBIENT;
    f.color = color;
    addFactorBy(f);
}

void Light::addDirectionalFactorBy(PackedColor color, const Vector3& direction) {
    LightFactor f{};
    f.kind = LIGHT_DIRECTIONAL;
    f.color = color;
    f.direction = direction;
    addFactorBy(f);
}

void Light::addPointFactorBy(PackedColor color, float range, const Vector3& position) {
    LightFactor f{};
    f.kind = LIGHT_POINT;
    f.color = color;
    f.range = range;
    f.position = position;
    addFactorBy(f);
}

// The file must already stand at the block. Two factors take 8 bytes of header, 88 of records and
// 4 for changed; a short read at any point is a termination that names path.
void Light::loadFrom(FILE* file, const char* path) {
    unsigned char word[4];
    if (scrambledRead(word, 4, 1, file) != 1) stageTag.errorTermination("light block truncated in file %s - loadFrom()", path);
    int32_t newCount = loadI32(word);
    if (scrambledRead(word, 4, 1, file) != 1) stageTag.errorTermination("light block truncated in file %s - loadFrom()", path);
    int32_t newFirstFree = loadI32(word);
    // The format has no limit of its own; what the pool cannot hold is refused.
    if (newCount < 0 || newCount > kPoolSize)
        stageTag.errorTermination("light factor count(%d/%d) in file %s - loadFrom()", newCount, kPoolSize, path);
    // A value equal to count means there is no hole and the next add appends. A larger one would
    // make addFactorBy fill a slot beyond count without raising count.
    if (newFirstFree < 0 || newFirstFree > newCount)
        stageTag.errorTermination("light first free(%d/%d) in file %s - loadFrom()", newFirstFree, newCount, path);
    unsigned char record[kLightFactorFileSize];
    for (int i = 0; i < newCount; ++i) {
        if (scrambledRead(record, kLightFactorFileSize, 1, file) != 1)
            stageTag.errorTermination("light block truncated in file %s - loadFrom()", path);
        decodeLightFactor(record, factorPool[i]);
        // The shading of meshes and of the ground knows these kinds only: a damaged kind is the
        // file's fault, named here rather than where the light is first applied.
        const int32_t kind = factorPool[i].kind;
        if (kind < LIGHT_AMBIENT || kind > LIGHT_POINT_FACING)
            stageTag.errorTermination("light factor %d type(%d) not yet implemented in file %s - loadFrom()", i, kind,
                                      path);
    }
    if (scrambledRead(word, 4, 1, file) != 1) stageTag.errorTermination("light block truncated in file %s - loadFrom()", path);
    // Set only once the whole block has been read, although the records have gone straight into
    // factorPool.
    count = newCount;
    firstFree = newFirstFree;
    changed = loadI32(word);
}

bool writeLightBlock(const Light& light, FILE* file) {
    // Checked before anything is written; a false from a later write leaves a partial block
    // behind.
    if (light.count < 0 || light.count > Light::kPoolSize) return false;
    unsigned char word[4];
    storeI32(word, light.count);
    if (scrambledWrite(word, 4, 1, file) != 1) return false;
    storeI32(word, light.firstFree);
    if (scrambledWrite(word, 4, 1, file) != 1) return false;
    unsigned char record[kLightFactorFileSize];
    for (int i = 0; i < light.count; ++i) {
        encodeLightFactor(light.factorPool[i], record);
        if (scrambledWrite(record, kLightFactorFileSize, 1, file) != 1) return false;
    }
    storeI32(word, light.changed);
    return scrambledWrite(word, 4, 1, file) == 1;
}
