// A stage's collision build and the queries on it: any area, floor, layers, object shape and
// pools give a volume within its pools or a termination, and every answer names a plane in use.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Matrix4.h"
#include "engine/Shape.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/qorvdata/CollisionScenario.h"
#include "world/Stage.h"

namespace {
using qorvdata::CollisionScenario;

// Pools small enough to run out, large enough for a busy scenario (the arena seed takes a few
// hundred planes). Every input clears the pools it asks for: larger ones cost each input more
// than all its queries.
constexpr int kPoolLimits[5] = {1024, 4096, 64, 1024, 1024};
constexpr int kKeptShapes = 64;

Matrix4 translation(const Vector3& t) {
    Matrix4 m = Matrix4::identity;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

// The one object shape: the scenario's triangles as an obj mesh (non-finite corners included).
// Reading it costs as much as a whole build, and most inputs are mutations of a few whose
// triangles they leave as they were, so the shapes read last are kept, each in a block lent to
// it as a manager lends one: an input with the triangles of a kept shape (bit for bit) takes
// that shape as the reader left it. Lent memory is never freed, so no kept shape is an
// allocation that outlives its input.
struct KeptShape {
    Shape shape;
    int triangleCount = -1;  // -1: the slot holds nothing
    uint64_t lastUse = 0;
    std::array<std::array<Vector3, 3>, CollisionScenario::kMaxTriangles> triangles;
    // The reader takes under 6 kB for the most triangles; a block that ran short would leave
    // every object without its shape.
    alignas(16) unsigned char memory[1 << 14];
};

bool holds(const KeptShape& kept, const CollisionScenario& s) {
    return kept.triangleCount == static_cast<int>(s.triangles.size()) &&
           (s.triangles.empty() ||
            std::memcmp(kept.triangles.data(), s.triangles.data(), s.triangles.size() * sizeof s.triangles[0]) == 0);
}

void readObjectShape(KeptShape& kept, const CollisionScenario& s) {
    Shape& shape = kept.shape;
    shape.release();
    kept.triangleCount = static_cast<int>(s.triangles.size());
    std::copy(s.triangles.begin(), s.triangles.end(), kept.triangles.begin());
    if (s.triangles.empty()) return;
    // Each coordinate in its shortest form that reads back as the same float: the reader's
    // time goes by the characters.
    std::string text = "usemtl fuzz\n";
    char line[160];
    for (const auto& t : s.triangles)
        for (const Vector3& p : t) {
            char* at = line;
            *at++ = 'v';
            for (float c : {p.x, p.y, p.z}) {
                *at++ = ' ';
                at = std::to_chars(at, line + sizeof line, c).ptr;
            }
            *at++ = '\n';
            text.append(line, at);
        }
    for (size_t i = 0; i < s.triangles.size(); ++i) {
        std::snprintf(line, sizeof line, "f %zu %zu %zu\n", 3 * i + 1, 3 * i + 2, 3 * i + 3);
        text += line;
    }
    FILE* f = fmemopen(text.data(), text.size(), "rb");
    if (!f) {
        kept.triangleCount = -1;  // read again next time
        return;
    }
    try {
        shape.loadObjFormatFrom(f, kept.memory, sizeof kept.memory, "fuzz.obj");
    } catch (const FuzzTerminated&) {
        shape.release();
    }
    std::fclose(f);
}

// The shape of the input's triangles: a kept one, or read into the slot used longest ago.
Shape& objectShapeOf(const CollisionScenario& s) {
    static KeptShape* kept = new KeptShape[kKeptShapes];
    static uint64_t clock = 0;
    KeptShape* oldest = &kept[0];
    for (int i = 0; i < kKeptShapes; ++i) {
        if (holds(kept[i], s)) {
            kept[i].lastUse = ++clock;
            return kept[i].shape;
        }
        if (kept[i].lastUse < oldest->lastUse) oldest = &kept[i];
    }
    readObjectShape(*oldest, s);
    oldest->lastUse = ++clock;
    return oldest->shape;
}

void setUpLayers(Stage& stage, const CollisionScenario& s) {
    static std::vector<unsigned char> picture(kHeightPictureSize);
    stage.layerDataHeap.clear();
    stage.groundLayerCount = 0;
    for (const auto& l : s.layers) {
        GroundLayerInfo info{};
        info.type = l.type;
        info.origin = l.origin;
        info.nz = l.nz;
        info.nx = l.nx;
        info.cellSize = l.cellSize;
        info.heightScale = l.heightScale;
        info.textureSize = 1000.0f;
        const char* reason = nullptr;
        if (!GroundLayer::infoIsValid(info, reason)) continue;  // the ground loader refuses it
        for (int j = 0; j <= l.nz; ++j)
            for (int i = 0; i <= l.nx; ++i) {
                unsigned char* p = &picture[(j * kHeightPictureSide + i) * 3];
                p[0] = p[1] = p[2] = l.heights[static_cast<size_t>(j * (l.nx + 1) + i)];
            }
        GroundLayer& layer = stage.groundLayers[stage.groundLayerCount++];
        layer.setInfoBy(info);
        layer.buildBy(picture.data(), stage.layerDataHeap);
    }
}

void checkPools(const CollisionVolume& v) {
    if (v.planes.used > v.planes.capacity || v.nodes.used > v.nodes.capacity || v.units.used > v.units.capacity ||
        v.blocks.used > v.blocks.capacity || v.planes.used < 0 || v.nodes.used < 0 || v.blocks.used < 0)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    static Stage* stage = new Stage;  // tens of megabytes: made once
    const CollisionScenario s = qorvdata::CollisionScenarioReader(data, size).read();
    Stage& st = *stage;
    CollisionVolume& v = st.collisionVolume;
    try {
        // In the Stage's own block, as the game lends it: no allocation per input. The pools are
        // carved again only when their sizes change; the stage's set-up below resets them.
        static int carved[5] = {-1, -1, -1, -1, -1};
        int pools[5];
        for (int i = 0; i < 5; ++i) pools[i] = s.pools[static_cast<size_t>(i)] % kPoolLimits[i];
        if (!std::equal(pools, pools + 5, carved)) {
            std::copy(pools, pools + 5, carved);
            carved[0] = -1;  // a termination part way leaves the pools to be carved again
            v.initBy(pools[0], pools[1], pools[2], pools[3], pools[4], st.collisionVolumeMemory,
                     Stage::kCollisionDataSize);
            carved[0] = pools[0];
        }
        st.areaMin = s.areaMin;
        st.areaMax = s.areaMax;
        st.moveAreaMin = s.moveAreaMin;
        st.moveAreaMax = s.moveAreaMax;
        st.floorType = s.floorType;
        setUpLayers(st, s);
        Shape& shape = objectShapeOf(s);
        st.objectCount = static_cast<int32_t>(s.objects.size());
        for (size_t i = 0; i < s.objects.size(); ++i) {
            ObjectInstance& o = st.objectPool[i];
            o = ObjectInstance{};
            o.isShown = s.objects[i].state & 1;
            o.flags = (s.objects[i].state & 2) ? OBJECT_NO_COLLISION : 0;
            o.shape = shape.partCount > 0 ? &shape : nullptr;
            o.position = s.objects[i].position;
            o.currentMatrix = o.baseMatrix = translation(o.position);
            o.inverseCurrentMatrix = o.inverseBaseMatrix = translation(-o.position);
            o.motionMatrix = o.inverseMotionMatrix = Matrix4::identity;
        }
        st.initCollisionVolume(s.cellSize.z, s.cellSize.x, s.cellSize.y, s.margin, s.split, s.depth);
        checkPools(v);

        // Animated objects carry their planes to where they stand now.
        for (size_t i = 0; i < s.objects.size(); ++i) {
            ObjectInstance& o = st.objectPool[i];
            if (!(s.objects[i].state & 4) || !o.collisionUnit) continue;
            o.isAnimated = 1;
            o.collisionUnit->disablePlanes(v);
            const Vector3 now = o.position + s.objects[i].moved;
            o.currentMatrix = translation(now);
            o.inverseCurrentMatrix = translation(-now);
            o.motionMatrix = translation(s.objects[i].moved);
            o.inverseMotionMatrix = translation(-s.objects[i].moved);
        }

        const Vector3 up{0, 1, 0};
        for (const auto& q : s.queries) {
            if (q.kind == qorvdata::COLLISION_QUERY_SPHERE) {
                Vector3 end, slide;
                float remaining = 0, plane[4];
                st.moveSphereBy(q.radius, q.start, q.motion, q.step, q.bounce, end, slide, remaining, plane,
                                q.guide ? &up : nullptr);
            } else {
                Vector3 point;
                const CollisionPlane* hit = st.getLineHitBy(q.start, q.motion, point);
                if (hit && v.findPlaneBy(v.indexOf(hit)) != hit) __builtin_trap();
            }
            if (st.movingObjectCount < 0 || st.movingObjectCount > static_cast<int32_t>(s.objects.size()))
                __builtin_trap();
        }
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
