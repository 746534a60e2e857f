#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteAppend.h"
#include "engine/ByteOrder.h"
#include "engine/Vector3.h"

// What feeds a stage's collision build, and the queries asked of it afterwards, as the fuzz
// target of the collision volume reads it from its input. Little-endian, field by field; a
// short input ends where its bytes end (the fields not given are 0 / empty). The pools come
// first: a mutation further on, even one that adds or drops bytes, leaves them as they were,
// and the target then does not carve its pools again.
namespace qorvdata {

struct CollisionScenarioLayer {
    int32_t type = 0;
    Vector3 origin{};
    uint8_t nz = 1;  // cells, 1 to 8 (stored less one)
    uint8_t nx = 1;
    float cellSize = 0;
    float heightScale = 0;
    std::vector<uint8_t> heights;  // (nx + 1)(nz + 1), row after row
};

struct CollisionScenarioObject {
    uint8_t state = 0;  // bit 0 shown, bit 1 no collision planes (flag 4), bit 2 animated
    Vector3 position{};
    Vector3 moved{};  // where an animated object stands now, relative to its placement
};

enum CollisionQueryKind : uint8_t { COLLISION_QUERY_SPHERE = 0, COLLISION_QUERY_LINE = 1 };

struct CollisionScenarioQuery {
    uint8_t kind = COLLISION_QUERY_SPHERE;
    float radius = 0;  // spheres only
    Vector3 start{};
    Vector3 motion{};  // a line's end for lines
    float step = 0;
    float bounce = 0;
    uint8_t guide = 0;  // 1: the up direction
};

struct CollisionScenario {
    static constexpr int kMaxLayers = 4;
    static constexpr int kMaxObjects = 8;
    static constexpr int kMaxTriangles = 32;
    static constexpr int kMaxQueries = 64;

    Vector3 areaMin{}, areaMax{}, moveAreaMin{}, moveAreaMax{};
    int32_t floorType = 0;
    std::array<uint16_t, 5> pools{};  // planes, nodes, units, blocks, index entries
    Vector3 cellSize{};               // the build's cell sizes along x, y, z
    float margin = 0;
    int32_t split = 0;
    uint8_t depth = 0;
    std::vector<CollisionScenarioLayer> layers;
    std::vector<std::array<Vector3, 3>> triangles;  // the one shape every object shows
    std::vector<CollisionScenarioObject> objects;
    std::vector<CollisionScenarioQuery> queries;
};

inline std::string encodeCollisionScenario(const CollisionScenario& s) {
    std::string out;
    for (uint16_t p : s.pools) putU16(out, p);
    for (const Vector3* v : {&s.areaMin, &s.areaMax, &s.moveAreaMin, &s.moveAreaMax}) putVector(out, *v);
    putI32(out, s.floorType);
    putVector(out, s.cellSize);
    putF32(out, s.margin);
    putI32(out, s.split);
    putU8(out, s.depth);
    putU8(out, static_cast<uint8_t>(s.layers.size()));
    for (const CollisionScenarioLayer& l : s.layers) {
        putI32(out, l.type);
        putVector(out, l.origin);
        putU8(out, static_cast<uint8_t>(l.nz - 1));
        putU8(out, static_cast<uint8_t>(l.nx - 1));
        putF32(out, l.cellSize);
        putF32(out, l.heightScale);
        out.append(l.heights.begin(), l.heights.end());
    }
    putU8(out, static_cast<uint8_t>(s.triangles.size()));
    for (const auto& t : s.triangles)
        for (const Vector3& p : t) putVector(out, p);
    putU8(out, static_cast<uint8_t>(s.objects.size()));
    for (const CollisionScenarioObject& o : s.objects) {
        putU8(out, o.state);
        putVector(out, o.position);
        putVector(out, o.moved);
    }
    for (const CollisionScenarioQuery& q : s.queries) {
        putU8(out, q.kind);
        putF32(out, q.radius);
        putVector(out, q.start);
        putVector(out, q.motion);
        putF32(out, q.step);
        putF32(out, q.bounce);
        putU8(out, q.guide);
    }
    return out;
}

// Reads fields while bytes are left; counts are bounded to the scenario's limits.
class CollisionScenarioReader : ByteCursor {
public:
    CollisionScenarioReader(const uint8_t* data, size_t size) : ByteCursor(data, size) {}

    CollisionScenario read() {
        CollisionScenario s;
        for (uint16_t& p : s.pools) p = u16();
        for (Vector3* v : {&s.areaMin, &s.areaMax, &s.moveAreaMin, &s.moveAreaMax}) *v = vector();
        s.floorType = i32();
        s.cellSize = vector();
        s.margin = f32();
        s.split = i32();
        s.depth = u8();
        const int layers = u8() % (CollisionScenario::kMaxLayers + 1);
        for (int i = 0; i < layers; ++i) {
            CollisionScenarioLayer l;
            l.type = i32();
            l.origin = vector();
            l.nz = static_cast<uint8_t>(1 + u8() % 8);
            l.nx = static_cast<uint8_t>(1 + u8() % 8);
            l.cellSize = f32();
            l.heightScale = f32();
            l.heights.resize(static_cast<size_t>((l.nx + 1) * (l.nz + 1)));
            for (uint8_t& h : l.heights) h = u8();
            s.layers.push_back(l);
        }
        const int triangles = u8() % (CollisionScenario::kMaxTriangles + 1);
        s.triangles.reserve(static_cast<size_t>(triangles));
        for (int i = 0; i < triangles; ++i) s.triangles.push_back({vector(), vector(), vector()});
        const int objects = u8() % (CollisionScenario::kMaxObjects + 1);
        for (int i = 0; i < objects; ++i) s.objects.push_back({u8(), vector(), vector()});
        while (!atEnd() && s.queries.size() < CollisionScenario::kMaxQueries) {
            CollisionScenarioQuery q;
            q.kind = u8() % 2;
            q.radius = f32();
            q.start = vector();
            q.motion = vector();
            q.step = f32();
            q.bounce = f32();
            q.guide = u8() % 2;
            s.queries.push_back(q);
        }
        return s;
    }
};

}  // namespace qorvdata
