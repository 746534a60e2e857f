/*
 * Turns shapes held as plain arrays into the bytes of a shape file, and loaded shapes back into
 * such arrays. Encoding takes two stages: the first checks every part and gathers totals and
 * bounding boxes, the second writes the header, then all part records, then each part's data.
 * Nothing is written to the output until the checks have passed. The size stated in the header is
 * computed separately from the writing, so a change to the layout has to be made in both places.
 */
#include "ShpWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ByteAppend.h"

namespace qorvdata {

namespace {
// Summed in 64 bits so that encodeShp can see a total too large for the file's 32-bit field. A
// vertex takes 36 bytes: 12 for the position, 12 for the normal, 4 for the colour and 8 for the
// texture coordinates.
int64_t dataSizeOf(const ShpSource& source) {
    int64_t size = int64_t(kShapePartSize) * source.parts.size();
    for (const auto& part : source.parts) {
        size += 36 * int64_t(part.positions.size()) + kPrimitiveGroupSize * int64_t(part.groups.size());
        for (const auto& group : part.groups) size += 4 * int64_t(group.indices.size());
    }
    return size;
}
}  // namespace

// Narrows without a check, so the result holds only for shapes within the limit that encodeShp
// enforces.
int32_t shpDataSizeOf(const ShpSource& source) { return static_cast<int32_t>(dataSizeOf(source)); }

bool encodeShp(const ShpSource& source, std::string& out, std::string& error, bool olderLayout) {
    int64_t vertices = 0, triangles = 0;
    Vector3 lo{0, 0, 0}, hi{0, 0, 0};
    // Tells whether a box exists yet. Without it the starting zeros would pull the origin into the
    // bounds of a shape that lies far from it.
    bool any = false;
    std::vector<std::pair<Vector3, Vector3>> boxes;
    for (const auto& part : source.parts) {
        const size_t n = part.positions.size();
        // At most 63 characters leave room for a closing zero in the 64-byte field.
        if (part.textureName.size() >= 64) {
            error = "texture name '" + part.textureName + "' of 64 characters or more";
            return false;
        }
        // Normals are required, one for each vertex. Colours and texture coordinates may be
        // missing altogether, and are then written as white and as zero.
        if (part.normals.size() != n || (!part.colors.empty() && part.colors.size() != n) ||
            (!part.texCoords.empty() && part.texCoords.size() != n)) {
            error = "a part's arrays differ in length";
            return false;
        }
        Vector3 pmin = n ? part.positions[0] : Vector3::zero, pmax = pmin;
        for (const auto& p : part.positions) {
            pmin = {std::min(pmin.x, p.x), std::min(pmin.y, p.y), std::min(pmin.z, p.z)};
            pmax = {std::max(pmax.x, p.x), std::max(pmax.y, p.y), std::max(pmax.z, p.z)};
        }
        if (n) {
            lo = any ? Vector3{std::min(lo.x, pmin.x), std::min(lo.y, pmin.y), std::min(lo.z, pmin.z)} : pmin;
            hi = any ? Vector3{std::max(hi.x, pmax.x), std::max(hi.y, pmax.y), std::max(hi.z, pmax.z)} : pmax;
            any = true;
        }
        boxes.push_back({pmin, pmax});
        for (const auto& group : part.groups) {
            for (int32_t index : group.indices) {
                if (index < 0 || static_cast<size_t>(index) >= n) {
                    error = "index outside the part's vertices";
                    return false;
                }
            }
            const int64_t count = int64_t(group.indices.size());
            // Kinds other than plain triangles count as runs in which each index after the second
            // adds a triangle: 5 indices make 3. The floor keeps a group of fewer than 2 from
            // counting below zero.
            triangles += group.kind == PRIMITIVE_TRIANGLES ? count / 3 : std::max<int64_t>(count - 2, 0);
        }
        vertices += int64_t(n);
    }
    const int64_t size = dataSizeOf(source);
    if (size > INT32_MAX) {
        error = "shape too large";
        return false;
    }
    // The sphere's centre is the middle of the bounding box, not the mean of the vertices. Its
    // radius reaches the farthest vertex; squared distances are compared so that one square root
    // at the end is enough.
    Vector3 centre = (lo + hi) * 0.5f;
    float largest = 0;
    for (const auto& part : source.parts)
        for (const auto& p : part.positions) largest = std::max(largest, dotProduct(p - centre, p - centre));

    out.clear();
    putI32(out, 0);
    // An older file's dataSize leaves out the 24 bytes its parts grow by in memory.
    putI32(out, static_cast<int32_t>(olderLayout ? size - (kShapePartSize - kOldShapePartSize) * int64_t(source.parts.size()) : size));
    putI32(out, 0);
    putI32(out, 0);
    putI32(out, static_cast<int32_t>(source.parts.size()));
    putI32(out, 0);
    putI32(out, static_cast<int32_t>(vertices));
    putI32(out, static_cast<int32_t>(triangles));
    putVector(out, centre);
    putF32(out, std::sqrt(largest));
    putI32(out, olderLayout ? 0 : kShapeVersion);

    // The number of vertices in the parts before: parts of 4 and 6 vertices start at 0 and 4.
    int32_t first = 0;
    for (size_t i = 0; i < source.parts.size(); ++i) {
        const auto& part = source.parts[i];
        putI32(out, part.flags);
        // Zeroed first, so the bytes after the name are zeros in the file.
        char name[64] = {};
        std::memcpy(name, part.textureName.data(), part.textureName.size());
        out.append(name, 64);
        putI32(out, -1);
        putI32(out, first);
        putI32(out, static_cast<int32_t>(part.positions.size()));
        for (int k = 0; k < 4; ++k) putI32(out, 0);  // array references are the reader's
        putI32(out, static_cast<int32_t>(part.groups.size()));
        putI32(out, 0);
        // The two corners are the 24 bytes by which the part records of the layouts differ.
        if (!olderLayout) {
            putVector(out, boxes[i].first);
            putVector(out, boxes[i].second);
        }
        first += static_cast<int32_t>(part.positions.size());
    }
    // A part's data follow in the order positions, normals, colours, texture coordinates, group
    // records, indices. All of its group records come before the first index list.
    for (const auto& part : source.parts) {
        const size_t n = part.positions.size();
        for (const auto& p : part.positions) putVector(out, p);
        for (const auto& p : part.normals) putVector(out, p);
        for (size_t k = 0; k < n; ++k) {
            PackedColor c = part.colors.empty() ? packedColorWhite : part.colors[k];
            out += static_cast<char>(c.red);
            out += static_cast<char>(c.green);
            out += static_cast<char>(c.blue);
            out += static_cast<char>(c.alpha);
        }
        for (size_t k = 0; k < n; ++k) {
            TexCoord t = part.texCoords.empty() ? TexCoord{0, 0} : part.texCoords[k];
            putF32(out, t.u);
            putF32(out, t.v);
        }
        for (const auto& group : part.groups) {
            putI32(out, group.kind);
            putI32(out, static_cast<int32_t>(group.indices.size()));
            putI32(out, 0);
        }
        for (const auto& group : part.groups)
            for (int32_t index : group.indices) putI32(out, index);
    }
    return true;
}

// Copies every array, so the result does not depend on the shape afterwards. Colours and texture
// coordinates are taken at full vertex count, so encoding the result writes them as they were and
// does not fall back on defaults.
ShpSource shpSourceOf(const Shape& shape) {
    ShpSource source;
    for (int i = 0; i < shape.partCount; ++i) {
        const ShapePart& p = shape.part(i);
        ShpPartSource part;
        part.flags = p.flags;
        part.textureName = p.textureName;
        const int n = p.vertexCount;
        part.positions.assign(p.positions(), p.positions() + n);
        part.normals.assign(p.normals(), p.normals() + n);
        part.colors.assign(p.colors(), p.colors() + n);
        part.texCoords.assign(p.texCoords(), p.texCoords() + n);
        for (int g = 0; g < p.groupCount; ++g) {
            const PrimitiveGroup& group = p.groups()[g];
            part.groups.push_back({group.kind, std::vector<int32_t>(group.indices(), group.indices() + group.indexCount)});
        }
        source.parts.push_back(std::move(part));
    }
    return source;
}

}  // namespace qorvdata
