#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PackedColor.h"
#include "engine/Shape.h"
#include "engine/Vector3.h"

namespace qorvdata {

struct ShpGroupSource {
    int32_t kind = PRIMITIVE_TRIANGLES;
    std::vector<int32_t> indices;
};

struct ShpPartSource {
    int32_t flags = 0;
    std::string textureName;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // as many as positions
    std::vector<PackedColor> colors;     // empty: opaque white
    std::vector<TexCoord> texCoords;     // empty: (0, 0)
    std::vector<ShpGroupSource> groups;
};

struct ShpSource {
    std::vector<ShpPartSource> parts;
};

// An shp file of the current layout (part boxes, centre and radius computed from the
// vertices), or of the older one (104-byte parts, no boxes) for readers' tests.
bool encodeShp(const ShpSource& source, std::string& out, std::string& error, bool olderLayout = false);

// The source of a loaded shape (for example one read from obj).
ShpSource shpSourceOf(const Shape& shape);

// Bytes the shape occupies in a manager's pool when loaded.
int32_t shpDataSizeOf(const ShpSource& source);

}  // namespace qorvdata
