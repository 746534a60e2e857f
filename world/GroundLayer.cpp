/*
 * Builds a ground layer's arrays from its record and height picture, then chooses what is drawn of
 * it around a viewer. A record should pass infoIsValid before setInfoBy copies it, because buildBy
 * divides by its texture size and reads picture pixels up to row nz and column nx. Once built,
 * getVisibleCellsBy gives a window of cells and buildStripsBy turns it into index runs and groups,
 * overwriting those of the previous call. The skirt is separate: prepareSkirt sets its fixed
 * topology once, and placeSkirtBy moves its points.
 */
#include "world/GroundLayer.h"

#include <cmath>
#include <cstring>

#include "engine/ClassTags.h"
#include "engine/MathFunction.h"

// The limit is tested in 64 bits, before anything changes. Padding goes into end but not into
// used: arrays of 5 and 8 bytes start at 0 and 8, leaving used at 13 and end at 16.
void* LayerDataHeap::take(int32_t size) {
    const int64_t wanted = int64_t(used) + size;
    if (wanted > kCapacity && file)
        stageTag.errorTermination("layer data heap overflow(%d/%d) in file %s-loadDataFrom()", static_cast<int>(wanted),
                                  static_cast<int>(kCapacity), file);
    if (wanted > kCapacity)
        stageTag.errorTermination("layer data heap overflow(%d/%d)-loadDataFrom()", static_cast<int>(wanted),
                                  static_cast<int>(kCapacity));
    const int32_t start = (end + 3) & ~3;
    used += size;
    end = start + size;
    return bytes + start;
}

void GroundLayer::setInfoBy(const GroundLayerInfo& info) {
    type = info.type;
    origin = info.origin;
    for (int i = 0; i < 3; ++i) spare[i] = info.spare[i];
    nz = info.nz;
    nx = info.nx;
    cellSize = info.cellSize;
    heightScale = info.heightScale;
    textureSize = info.textureSize;
    skirt = info.skirt;
}

// Sets reason only on failure. The negated comparisons also turn away NaN, and isfinite turns away
// infinity.
bool GroundLayer::infoIsValid(const GroundLayerInfo& info, const char*& reason) {
    // A layer has one vertex more than cells along each axis, so 255 cells use all 256 pixels of a
    // picture side.
    if (info.nx < 1 || info.nx > kGroundCellLimit || info.nz < 1 || info.nz > kGroundCellLimit) {
        reason = "cell count";
        return false;
    }
    // Both are divisors: of the view window and of the texture coordinates.
    if (!(info.cellSize > 0.0f) || !std::isfinite(info.cellSize)) {
        reason = "cell size";
        return false;
    }
    if (!(info.textureSize > 0.0f) || !std::isfinite(info.textureSize)) {
        reason = "texture size";
        return false;
    }
    return true;
}

namespace {

// Equal red, green and blue is a height; any other pixel marks a vertex without ground.
bool isGrey(const unsigned char* pixel) { return pixel[0] == pixel[1] && pixel[1] == pixel[2]; }

const unsigned char* pixelAt(const unsigned char* picture, int row, int column) {
    return picture + (row * kHeightPictureSide + column) * 3;
}

}  // namespace

// Needs the fields from setInfoBy. It takes eight arrays, the number the heap's slack is reckoned
// for, so another array means raising kArraysPerLayer too.
void GroundLayer::buildBy(const unsigned char* picture, LayerDataHeap& heap) {
    const int n = vertexCount();
    const int cells = nx * nz;
    auto place = [this](int32_t& offset, void* array) { offset = relativeOffset(this, array); };

    place(heightsOffset, heap.take(n));
    unsigned char* h = heights();
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const unsigned char* p = pixelAt(picture, j, i);
            h[vertexIndexOf(j, i)] = isGrey(p) ? p[0] : 0;
        }

    place(cellFlagsOffset, heap.take(cells));
    // A cell is drawn only when all four corner pixels are grey, so one coloured pixel inside the
    // grid opens a hole of four cells.
    unsigned char* flags = cellFlags();
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
            flags[j * nx + i] = isGrey(pixelAt(picture, j, i)) && isGrey(pixelAt(picture, j, i + 1)) &&
                                isGrey(pixelAt(picture, j + 1, i)) && isGrey(pixelAt(picture, j + 1, i + 1));

    place(verticesOffset, heap.take(n * int32_t(sizeof(Vector3))));
    Vector3* v = vertices();
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i)
            v[vertexIndexOf(j, i)] = {origin.x + float(i) * cellSize,
                                      origin.y + float(h[vertexIndexOf(j, i)]) * heightScale,
                                      origin.z + float(j) * cellSize};

    // Inner normals are the plain sum of the four surrounding triangles' unit normals. A ceiling
    // faces down everywhere, its rim included.
    place(normalsOffset, heap.take(n * int32_t(sizeof(Vector3))));
    Vector3* normal = normals();
    const float facing = type == GROUND_LAYER_CEILING ? -1.0f : 1.0f;
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            Vector3& out = normal[vertexIndexOf(j, i)];
            // Rim vertices lack a neighbour on at least one side, so they get a plain vertical
            // normal and the lookups below stay inside the array.
            if (j == 0 || j == nz || i == 0 || i == nx) {
                out = Vector3::unitY * facing;
                continue;
            }
            const Vector3& c = v[vertexIndexOf(j, i)];
            const Vector3& w = v[vertexIndexOf(j, i - 1)];
            const Vector3& e = v[vertexIndexOf(j, i + 1)];
            const Vector3& p = v[vertexIndexOf(j - 1, i)];
            const Vector3& f = v[vertexIndexOf(j + 1, i)];
            Vector3 sum = Vector3::zero, t;
            // The neighbours go round c in one direction, w, p, e, f, so the four triangles wind
            // alike. Reversing one pair would make its normal work against the others.
            sum += getNormalVectorBy(t, w, c, p);
            sum += getNormalVectorBy(t, p, c, e);
            sum += getNormalVectorBy(t, e, c, f);
            sum += getNormalVectorBy(t, f, c, w);
            out = sum * facing;
        }

    place(colorsOffset, heap.take(n * int32_t(sizeof(PackedColor))));
    PackedColor* color = colors();
    for (int k = 0; k < n; ++k) color[k] = packedColorWhite;
    for (PackedColor& c : skirtColors) c = packedColorWhite;
    spareOffset = 0;

    place(texCoordsOffset, heap.take(n * int32_t(sizeof(TexCoord))));
    TexCoord* uv = texCoords();
    // Taken from world positions, so the texture repeats every textureSize units and meets the
    // skirt, which uses the same division, without a jump.
    for (int k = 0; k < n; ++k) uv[k] = {v[k].x / textureSize, v[k].z / textureSize};

    // A row needs at most nx + 1 vertex pairs: a run takes one pair per cell plus a closing one,
    // and runs are at least a cell apart. With 255 cells that is 512 indices against 910 reserved
    // per row.
    indexCapacity = 2 * nz * (nx + 200);
    place(indicesOffset, heap.take(indexCapacity * int32_t(sizeof(int32_t))));
    indexCount = 0;

    // Runs are separated by undrawn cells, so a row of 255 cells has at most 128 of them, below
    // the 200 reserved.
    groupCapacity = 200 * nz + 4;
    place(groupsOffset, heap.take(groupCapacity * int32_t(sizeof(PrimitiveGroup))));
    groupCount = 0;
}

namespace {

// First and last cell along one axis inside [low, high], in float and clamped before the
// conversion, so a far viewer or a huge range cannot overflow an int.
void visibleSpan(float origin, float cell, int count, float low, float high, int& first, int& last) {
    // Counts the whole cells left out at each end. With origin 0, cell 10, count 8 and the range
    // 25 to 47, 2 are skipped below and 3 above, giving cells 2 to 4. A range past either end
    // clamps to count and leaves first above last.
    float skipLow = (low - origin) / cell;
    if (!(skipLow > 0.0f)) skipLow = 0.0f;
    if (skipLow > float(count)) skipLow = float(count);
    float skipHigh = (origin + float(count) * cell - high) / cell;
    if (!(skipHigh > 0.0f)) skipHigh = 0.0f;
    if (skipHigh > float(count)) skipHigh = float(count);
    first = static_cast<int>(skipLow);
    last = count - 1 - static_cast<int>(skipHigh);
}

}  // namespace

void GroundLayer::getVisibleCellsBy(float x, float z, float range, int& c0, int& c1, int& r0, int& r1) const {
    visibleSpan(origin.x, cellSize, nx, x - range, x + range, c0, c1);
    visibleSpan(origin.z, cellSize, nz, z - range, z + range, r0, r1);
}

// The window must lie within the grid, as getVisibleCellsBy leaves it, since cell flags are read
// without a check. An empty window gives no groups.
void GroundLayer::buildStripsBy(int c0, int c1, int r0, int r1) {
    groupCount = 0;
    indexCount = 0;
    PrimitiveGroup* groups = primitiveBuffer();
    int32_t* index = indices();
    const int row = nx + 1;
    PrimitiveGroup* strip = nullptr;
    int stripStart = 0;

    // Adds the two ends of the cell edge at column c. With nx 4 and cells 1 and 2 of row 0 drawn,
    // the strip is 1, 6, 2, 7, 3, 8: six indices for four triangles.
    auto appendPair = [&](int r, int c) {
        if (indexCount + 2 > indexCapacity)
            stageTag.errorTermination("primitiveElementIndexHeap overflow(%d/%d)-processRenderingBy()", indexCount + 2,
                                      indexCapacity);
        index[indexCount++] = c + row * r;
        index[indexCount++] = c + row * (r + 1);
    };
    // Column c is the right edge of the run's last cell; without this pair that cell would have no
    // triangles.
    auto closeStrip = [&](int r, int c) {
        appendPair(r, c);
        strip->indexCount = indexCount - stripStart;
        strip = nullptr;
    };

    const unsigned char* flags = cellFlags();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (flags[r * nx + c] & 1) {
                if (!strip) {
                    if (groupCount >= groupCapacity)
                        stageTag.errorTermination("primitiveBuffer overflow(%d/%d)-processRenderingBy()",
                                                  groupCount + 1, groupCapacity);
                    strip = &groups[groupCount++];
                    strip->kind = PRIMITIVE_TRIANGLE_STRIP;
                    strip->indexCount = 0;
                    // The offset counts from the group itself, so a group copied elsewhere would
                    // no longer find its indices.
                    strip->indicesOffset = relativeOffset(strip, index + indexCount);
                    stripStart = indexCount;
                }
                appendPair(r, c);
            } else if (strip) {
                closeStrip(r, c);
            }
        }
        // Ends a run that reaches the window's edge, so no strip carries over into the next row.
        if (strip) closeStrip(r, c1 + 1);
    }
}

// Points 0 to 3 are the window's corners and 4 to 11 the outer octagon. Each fan turns about an
// octagon point facing one window side and shares its end spokes, such as 5-0, with the
// neighbouring fans, so the ring closes and the window stays open.
void GroundLayer::prepareSkirt() {
    static constexpr int32_t fans[kSkirtFanCount][kSkirtFanSize] = {
        {4, 5, 0, 3, 11}, {6, 7, 1, 0, 5}, {8, 9, 2, 1, 7}, {10, 11, 3, 2, 9}};
    for (int f = 0; f < kSkirtFanCount; ++f) {
        for (int k = 0; k < kSkirtFanSize; ++k) skirtIndices[f][k] = fans[f][k];
        skirtGroups[f].kind = PRIMITIVE_TRIANGLE_FAN;
        skirtGroups[f].indexCount = kSkirtFanSize;
        skirtGroups[f].indicesOffset = relativeOffset(&skirtGroups[f], skirtIndices[f]);
    }
}

// The skirt lies flat at origin.y, the level of height 0.
void GroundLayer::placeSkirtBy(float x, float z, float range, float far) {
    const float y = origin.y;
    skirtPositions[0] = {x - range, y, z - range};
    skirtPositions[1] = {x - range, y, z + range};
    skirtPositions[2] = {x + range, y, z + range};
    skirtPositions[3] = {x + range, y, z - range};
    // The octagon's sides come nearer than its corners, to about 1.5 * cos 22.5 = 1.39 times far,
    // so the edge still lies beyond far.
    const float reach = 1.5f * far;
    for (int k = 0; k < 8; ++k)
        skirtPositions[4 + k] = {x - reach * angleSin(450 * k), y, z - reach * angleCos(450 * k)};
    for (int k = 0; k < kSkirtPointCount; ++k)
        skirtTexCoords[k] = {skirtPositions[k].x / textureSize, skirtPositions[k].z / textureSize};
}
