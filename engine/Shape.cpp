/*
 * Loads a shape from a binary shp or a text obj source into one block of memory and links its
 * parts to textures. Both loaders build the same layout: the part records first, then for each
 * part its positions, normals, colours, texture coordinates, groups and indices, reached through
 * offsets from the record that holds them. Each loader releases the old shape first;
 * computeShapeBox() runs last, because it starts from the centre. Textures come after loading:
 * bindTextureBy() gives the parts the ids through which the other texture methods work.
 */
#include "engine/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/ItemNameSource.h"
#include "engine/DataMemory.h"
#include "engine/FileHelpers.h"
#include "engine/GL.h"
#include "engine/LineReader.h"
#include "engine/TextureManager.h"
#include "platform/base/GamePath.h"

namespace {

// Decodes little-endian 32-bit words read into place.
void decodeWords(void* data, int64_t count) {
    auto* p = static_cast<unsigned char*>(data);
    for (int64_t i = 0; i < count; ++i, p += 4) {
        uint32_t v = loadU32(p);
        std::memcpy(p, &v, 4);
    }
}

void growBox(Vector3& lo, Vector3& hi, const Vector3& p) {
    lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
}

}  // namespace

Shape::~Shape() { release(); }

// Forgets the block without freeing it; where owned is set, release() has to do the freeing first.
void Shape::clear() {
    dataSize = 0;
    data = nullptr;
    owned = 0;
    partCount = 0;
    parts = nullptr;
    vertexCount = 0;
    triangleCount = 0;
    centre = Vector3::zero;
    radius = 0.0f;
    version = 0;
    boxMin = Vector3::zero;
    boxMax = Vector3::zero;
}

// Frees only a block the shape owns. After clear() owned is 0, so a second call, or the
// destructor, frees nothing twice.
void Shape::release() {
    if (owned) std::free(data);
    clear();
}

// The extension alone picks the loader. The checks count on errorTermination() not coming back:
// the code after them uses the file without testing it again.
void Shape::loadFrom(const char* path, void* reservedMemory, int reservedSize) {
    bool shp = extensionIs(path, "shp");
    bool obj = !shp && extensionIs(path, "obj");
    FILE* file = platform::openGameFile(path, "rb");
    if (!file) shapeTag.errorTermination("can not read file %s-loadFrom()", path);
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
    if (!shp && !obj)
        shapeTag.errorTermination("can't figure out what the format of the file(%s) is-loadFrom()", path);
    if (shp)
        loadShpFormatFrom(file, reservedMemory, reservedSize, path);
    else
        loadObjFormatFrom(file, reservedMemory, reservedSize, path);
}

// Reads from the file's current position, so the shape can be an item within an archive;
// archivePath only serves the error text. The order of the reads is the file format: header, every
// part record, then for each part its arrays, its group records and the index lists of those
// groups.
void Shape::loadShpFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName,
                              const char* archivePath) {
    release();
    auto damaged = [&](const char* what) {
        release();
        // An item's name alone does not tell the user which file to replace.
        if (archivePath)
            shapeTag.errorTermination("damaged shape item(%s) in file(%s): %s-loadShpFormatFrom()", fileName,
                                      archivePath, what);
        shapeTag.errorTermination("damaged shape file(%s): %s-loadShpFormatFrom()", fileName, what);
    };
    auto readInto = [&](void* dst, int64_t size) {
        if (size > 0 && std::fread(dst, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
            damaged("truncated");
    };

    unsigned char header[kShapeHeaderSize];
    readInto(header, kShapeHeaderSize);
    int64_t size = loadI32(header + 4);
    int32_t parts32 = loadI32(header + 16);
    int32_t vertices = loadI32(header + 24);
    int32_t triangles = loadI32(header + 28);
    int32_t fileVersion = loadI32(header + 48);
    // Any version but kShapeVersion counts as older, a higher number too.
    bool older = fileVersion != kShapeVersion;
    if (parts32 < 0 || vertices < 0) damaged("negative count");
    // Each part takes 128 bytes in memory but only 104 in an older file.
    if (older) size += int64_t(kShapePartSize - kOldShapePartSize) * parts32;
    if (size < 0 || size > INT32_MAX) damaged("dataSize");
    // The loop over the records writes parts[i] without asking place(), so this test has to come
    // before it.
    if (int64_t(kShapePartSize) * parts32 > size) damaged("parts do not fit dataSize");

    takeDataMemory(data, owned, dataSize, static_cast<int32_t>(size), reservedMemory, reservedSize, shapeTag);
    partCount = parts32;
    vertexCount = vertices;
    triangleCount = triangles;
    centre = {loadF32(header + 32), loadF32(header + 36), loadF32(header + 40)};
    radius = loadF32(header + 44);
    version = fileVersion;
    parts = reinterpret_cast<ShapePart*>(data);

    const int recordSize = older ? kOldShapePartSize : kShapePartSize;
    for (int i = 0; i < partCount; ++i) {
        // Zeroed because an older record fills only the first 104 bytes; the boxes of such a part
        // come from computeBounds() below.
        unsigned char record[kShapePartSize] = {};
        readInto(record, recordSize);
        ShapePart& p = parts[i];
        p.flags = loadI32(record);
        std::memcpy(p.textureName, record + 4, sizeof p.textureName);
        // Later code takes strlen() of the name, so its end must lie within the array.
        if (!std::memchr(p.textureName, '\0', sizeof p.textureName)) damaged("texture name of 64 characters");
        // No texture yet; the texture methods pass over negative ids.
        p.textureId = -1;
        p.firstVertex = loadI32(record + 72);
        p.vertexCount = loadI32(record + 76);
        p.groupCount = loadI32(record + 96);
        if (!older) {
            p.boxMin = {loadF32(record + 104), loadF32(record + 108), loadF32(record + 112)};
            p.boxMax = {loadF32(record + 116), loadF32(record + 120), loadF32(record + 124)};
        }
        // Added in 64 bits, because 2147483647 + 1 would overflow in 32 and could slip past the
        // test.
        if (p.vertexCount < 0 || p.firstVertex < 0 || int64_t(p.firstVertex) + p.vertexCount > vertexCount)
            damaged("vertex range");
        if (p.groupCount < 0) damaged("negative group count");
    }

    int64_t offset = int64_t(kShapePartSize) * partCount;
    // Hands out the block piece by piece, in step with the reads. The counts behind bytes must
    // already be known not to be negative, since a negative size would move offset back over data
    // already placed.
    auto place = [&](int64_t bytes) {
        if (offset + bytes > dataSize) damaged("arrays do not fit dataSize");
        unsigned char* at = data + offset;
        offset += bytes;
        return at;
    };
    for (int i = 0; i < partCount; ++i) {
        ShapePart& p = parts[i];
        const int64_t n = p.vertexCount;
        unsigned char* positions = place(12 * n);
        unsigned char* normals = place(12 * n);
        unsigned char* colors = place(4 * n);
        unsigned char* texCoords = place(8 * n);
        readInto(positions, 12 * n);
        readInto(normals, 12 * n);
        readInto(colors, 4 * n);
        readInto(texCoords, 8 * n);
        // The colours are left out: they are kept as the bytes the file holds, not as words.
        decodeWords(positions, 3 * n);
        decodeWords(normals, 3 * n);
        decodeWords(texCoords, 2 * n);
        // Offsets count from the record itself, so a ShapePart copied out of the block by value no
        // longer finds its arrays; the same goes for a PrimitiveGroup and its indices.
        p.positionsOffset = relativeOffset(&p, positions);
        p.normalsOffset = relativeOffset(&p, normals);
        p.colorsOffset = relativeOffset(&p, colors);
        p.texCoordsOffset = relativeOffset(&p, texCoords);

        unsigned char* groupBytes = place(int64_t(kPrimitiveGroupSize) * p.groupCount);
        readInto(groupBytes, int64_t(kPrimitiveGroupSize) * p.groupCount);
        auto* groups = reinterpret_cast<PrimitiveGroup*>(groupBytes);
        p.groupsOffset = relativeOffset(&p, groups);
        for (int g = 0; g < p.groupCount; ++g) {
            const unsigned char* raw = groupBytes + kPrimitiveGroupSize * g;
            // Both words are read before groups[g] is written, because raw and groups[g] are the
            // same bytes.
            int32_t kind = loadI32(raw);
            int32_t count = loadI32(raw + 4);
            groups[g].kind = kind;
            groups[g].indexCount = count;
            groups[g].indicesOffset = 0;
            if (count < 0) damaged("negative index count");
        }
        // A loop of its own, because the file holds all group records of a part before the first
        // index list.
        for (int g = 0; g < p.groupCount; ++g) {
            PrimitiveGroup& group = groups[g];
            unsigned char* indices = place(4 * int64_t(group.indexCount));
            readInto(indices, 4 * int64_t(group.indexCount));
            decodeWords(indices, group.indexCount);
            group.indicesOffset = relativeOffset(&group, indices);
            // Indices count within the part, from 0 to p.vertexCount - 1, and firstVertex is not
            // added. A part without vertices can therefore have only empty groups.
            const int32_t* index = group.indices();
            for (int k = 0; k < group.indexCount; ++k)
                if (index[k] < 0 || index[k] >= p.vertexCount) damaged("index outside the part's vertices");
        }
    }

    // An older file has no part boxes, so all bounds, the header's centre and radius included, are
    // worked out anew. In memory the shape then has the current layout, hence the new version.
    // Files of the current version keep the bounds they bring.
    if (older && partCount > 0) {
        computeBounds();
        version = kShapeVersion;
    } else if (older) {
        centre = Vector3::zero;
        radius = 0.0f;
    }
    computeShapeBox();
}

// Two passes: the boxes give the centre, and only then can the radius be measured. The boxes start
// at the origin, not at the first vertex, so they always contain it: a part reaching from x 2 to 4
// gets a box from 0 to 4.
void Shape::computeBounds() {
    Vector3 lo = Vector3::zero, hi = Vector3::zero;
    for (int i = 0; i < partCount; ++i) {
        ShapePart& p = parts[i];
        p.boxMin = Vector3::zero;
        p.boxMax = Vector3::zero;
        const Vector3* positions = p.positions();
        for (int v = 0; v < p.vertexCount; ++v) growBox(p.boxMin, p.boxMax, positions[v]);
        growBox(lo, hi, p.boxMin);
        growBox(lo, hi, p.boxMax);
    }
    if (partCount == 0) {
        centre = Vector3::zero;
        radius = 0.0f;
        return;
    }
    centre = (lo + hi) * 0.5f;
    float largest = 0.0f;
    for (int i = 0; i < partCount; ++i) {
        const ShapePart& p = parts[i];
        const Vector3* positions = p.positions();
        for (int v = 0; v < p.vertexCount; ++v) {
            Vector3 d = positions[v] - centre;
            largest = std::max(largest, dotProduct(d, d));
        }
    }
    radius = std::sqrt(largest);
}

// Needs centre to be set. Without parts the box is the centre itself; a centre from a file's
// header belongs to the box even if no part box reaches it.
void Shape::computeShapeBox() {
    boxMin = centre;
    boxMax = centre;
    for (int i = 0; i < partCount; ++i) {
        growBox(boxMin, boxMax, parts[i].boxMin);
        growBox(boxMin, boxMax, parts[i].boxMax);
    }
}

namespace {

constexpr const char* kObjSeparators = " \t";
// Leaves room for more than the f and four corners, so that a face with too many is seen and
// refused.
constexpr int kMaxFaceWords = 16;

// A face's vertex words: after "f", or on the next line when the first of them is "\".
struct FaceWords {
    char text[kTextLineSize];
    // These point into text, or into the caller's line buffer when the corners follow f directly,
    // so they last no longer than either.
    char* words[kMaxFaceWords];
    int count = 0;
};

// Takes the continuation line from the file, so each pass has to call it for every face line to
// stay in step. At the end of the file the count is 0, which the counting pass refuses as fewer
// than three corners; the result is true in all cases.
bool readFaceWords(FILE* file, char** lineWords, int lineWordCount, FaceWords& face) {
    if (lineWordCount >= 2 && std::strcmp(lineWords[1], "\\") == 0) {
        if (!readTextLineFrom(file, face.text)) {
            face.count = 0;
            return true;
        }
        face.count = splitWordsBy(face.text, kObjSeparators, face.words, kMaxFaceWords);
        return true;
    }
    face.count = 0;
    for (int i = 1; i < lineWordCount; ++i) face.words[face.count++] = lineWords[i];
    return true;
}

float wordToFloat(char** words, int count, int index) {
    return index < count ? std::strtof(words[index], nullptr) : 0.0f;
}

// A vertex word "p/t/n", "p//n", "p/n" or "p": indices counted from 1, 0 when absent.
// Two numbers are a position and a normal.
bool parseCorner(const char* word, int64_t& position, int64_t& texture, int64_t& normal) {
    int64_t numbers[3];
    int found = 0;
    const char* p = word;
    while (*p && found < 3) {
        // Slashes are passed over, not counted, so an empty field leaves no trace: 5//7 yields the
        // two numbers 5 and 7, position and normal, just as 5/7 does.
        if (*p == '/') {
            ++p;
            continue;
        }
        char* end = nullptr;
        long long v = std::strtoll(p, &end, 10);
        if (end == p) return false;
        numbers[found++] = v;
        p = end;
        while (*p && *p != '/') ++p;
    }
    position = texture = normal = 0;
    if (found == 3) position = numbers[0], texture = numbers[1], normal = numbers[2];
    else if (found == 2) position = numbers[0], normal = numbers[1];
    else if (found == 1) position = numbers[0];
    else return false;
    return true;
}

}  // namespace

// Reads the text three times: to count, to give each part its number of vertices, and to fill the
// arrays. The block has to be sized before anything is stored, and the faces of one part must be
// counted before the next part can be placed. Every usemtl line opens a new part, a repeated
// material too.
void Shape::loadObjFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName) {
    release();
    const long start = std::ftell(file);
    char line[kTextLineSize];
    char copy[kTextLineSize];
    char* words[kMaxFaceWords];
    auto invalid = [&](const char* text) {
        release();
        shapeTag.errorTermination("invalid obj format string(%s) in file(%s)-loadObjFormatFrom()", text, fileName);
    };
    auto rewindFile = [&] { std::fseek(file, start < 0 ? 0 : start, SEEK_SET); };

    // Counting pass.
    int64_t materials = 0, positionsRead = 0, normalsRead = 0, texCoordsRead = 0, vertices = 0, triangles = 0;
    while (readTextLineFrom(file, line)) {
        // The words are cut out of a copy, so line stays whole for the error text.
        std::memcpy(copy, line, sizeof line);
        int n = splitWordsBy(copy, kObjSeparators, words, kMaxFaceWords);
        if (n == 0) continue;
        if (std::strcmp(words[0], "usemtl") == 0) {
            ++materials;
        } else if (std::strcmp(words[0], "v") == 0) {
            ++positionsRead;
        } else if (std::strcmp(words[0], "vn") == 0) {
            ++normalsRead;
        } else if (std::strcmp(words[0], "vt") == 0) {
            ++texCoordsRead;
        } else if (std::strcmp(words[0], "f") == 0) {
            FaceWords face;
            readFaceWords(file, words, n, face);
            if (face.count < 3 || face.count > 4) invalid(line);
            if (materials == 0) {
                release();
                shapeTag.errorTermination("face before the first usemtl in file(%s)-loadObjFormatFrom()", fileName);
            }
            vertices += face.count == 3 ? 3 : 6;
            triangles += face.count == 3 ? 1 : 2;
        }
    }
    // No material means no part: the shape stays as release() left it, empty and without an error.
    if (materials == 0) return;

    // Per part 128 bytes of record and 12 for its one group; per vertex 12 + 12 + 4 + 8; per
    // triangle three 4-byte indices. One material with one four-cornered face, split into two
    // triangles of separate vertices, takes 140 + 216 + 24 = 380 bytes.
    const int64_t size = 140 * materials + 36 * vertices + 12 * triangles;
    const int64_t temporaries = 12 * positionsRead + 12 * normalsRead + 8 * texCoordsRead;
    if (size > INT32_MAX || size + temporaries > INT32_MAX)
        shapeTag.errorTermination("insufficient memory for dataMemory(%lld)-loadFrom()", static_cast<long long>(size));

    std::unique_ptr<Vector3[]> ownPositions, ownNormals;
    std::unique_ptr<TexCoord[]> ownTexCoords;
    Vector3* tempPositions;
    Vector3* tempNormals;
    TexCoord* tempTexCoords;
    if (reservedMemory) {
        // Reserved memory must also hold the coordinate lists, which lie behind the shape during
        // loading only. With four positions, one normal and four texture coordinates, the 380
        // bytes above grow to 380 + 48 + 12 + 32 = 472.
        if (reservedSize < size + temporaries)
            shapeTag.errorTermination("reserved dataMemory overflow(%d/%d)-loadFrom()",
                                      static_cast<int>(size + temporaries), reservedSize);
        takeDataMemory(data, owned, dataSize, static_cast<int32_t>(size), reservedMemory, reservedSize, shapeTag);
        auto* behind = data + size;
        std::memset(behind, 0, static_cast<size_t>(temporaries));
        tempPositions = reinterpret_cast<Vector3*>(behind);
        tempNormals = tempPositions + positionsRead;
        tempTexCoords = reinterpret_cast<TexCoord*>(tempNormals + normalsRead);
    } else {
        takeDataMemory(data, owned, dataSize, static_cast<int32_t>(size), nullptr, 0, shapeTag);
        ownPositions.reset(new (std::nothrow) Vector3[positionsRead + 1]());
        if (!ownPositions) {
            release();
            shapeTag.errorTermination("insufficient memory for vertexCoordArray(%d)-loadFrom()", int(positionsRead));
        }
        ownNormals.reset(new (std::nothrow) Vector3[normalsRead + 1]());
        if (!ownNormals) {
            release();
            shapeTag.errorTermination("insufficient memory for vertexNormalArray(%d)-loadFrom()", int(normalsRead));
        }
        ownTexCoords.reset(new (std::nothrow) TexCoord[texCoordsRead + 1]());
        if (!ownTexCoords) {
            release();
            shapeTag.errorTermination("insufficient memory for vertexTextureCoordArray(%d)-loadFrom()",
                                      int(texCoordsRead));
        }
        tempPositions = ownPositions.get();
        tempNormals = ownNormals.get();
        tempTexCoords = ownTexCoords.get();
    }
    partCount = static_cast<int32_t>(materials);
    vertexCount = static_cast<int32_t>(vertices);
    triangleCount = static_cast<int32_t>(triangles);
    parts = reinterpret_cast<ShapePart*>(data);

    // Second pass: the vertices of each part, then the layout.
    rewindFile();
    int current = -1;
    while (readTextLineFrom(file, line)) {
        int n = splitWordsBy(line, kObjSeparators, words, kMaxFaceWords);
        if (n == 0) continue;
        if (std::strcmp(words[0], "usemtl") == 0) {
            ++current;
        } else if (std::strcmp(words[0], "f") == 0) {
            FaceWords face;
            readFaceWords(file, words, n, face);
            // The count is added to what the record holds, so the block has to come zeroed from
            // takeDataMemory().
            if (current >= 0 && current < partCount) parts[current].vertexCount += face.count == 3 ? 3 : 6;
        }
    }
    int64_t offset = int64_t(kShapePartSize) * partCount;
    int32_t first = 0;
    for (int i = 0; i < partCount; ++i) {
        ShapePart& p = parts[i];
        const int64_t n = p.vertexCount;
        p.textureId = -1;
        p.firstVertex = first;
        first += p.vertexCount;
        // The pieces come to exactly the size computed above, so no bounds are tested here. For
        // one part with six vertices: 128 + 72 + 72 + 24 + 48 + 12 + 24 = 380.
        p.positionsOffset = relativeOffset(&p, data + offset), offset += 12 * n;
        p.normalsOffset = relativeOffset(&p, data + offset), offset += 12 * n;
        p.colorsOffset = relativeOffset(&p, data + offset), offset += 4 * n;
        p.texCoordsOffset = relativeOffset(&p, data + offset), offset += 8 * n;
        p.groupCount = 1;
        p.groupsOffset = relativeOffset(&p, data + offset), offset += kPrimitiveGroupSize;
        PrimitiveGroup& group = p.groups()[0];
        group.kind = PRIMITIVE_TRIANGLES;
        group.indexCount = p.vertexCount;
        group.indicesOffset = relativeOffset(&group, data + offset), offset += 4 * n;
        for (int k = 0; k < p.vertexCount; ++k) group.indices()[k] = k;
        PackedColor* colors = p.colors();
        for (int k = 0; k < p.vertexCount; ++k) colors[k] = packedColorWhite;
    }

    // Third pass: the coordinates, the materials and the faces.
    rewindFile();
    current = -1;
    int used = 0;
    int64_t positionsSeen = 0, normalsSeen = 0, texCoordsSeen = 0;
    bool otherAxes = false;
    while (readTextLineFrom(file, line)) {
        // One such comment line anywhere in the text is enough, since the axes are turned only
        // after the whole pass.
        if (line[0] == '#' && std::strstr(line, "3DS")) otherAxes = true;
        std::memcpy(copy, line, sizeof line);
        int n = splitWordsBy(copy, kObjSeparators, words, kMaxFaceWords);
        if (n == 0) continue;
        if (std::strcmp(words[0], "v") == 0 && positionsSeen < positionsRead) {
            tempPositions[positionsSeen++] = {wordToFloat(words, n, 1), wordToFloat(words, n, 2), wordToFloat(words, n, 3)};
        } else if (std::strcmp(words[0], "vn") == 0 && normalsSeen < normalsRead) {
            tempNormals[normalsSeen++] = {wordToFloat(words, n, 1), wordToFloat(words, n, 2), wordToFloat(words, n, 3)};
        } else if (std::strcmp(words[0], "vt") == 0 && texCoordsSeen < texCoordsRead) {
            tempTexCoords[texCoordsSeen++] = {wordToFloat(words, n, 1), wordToFloat(words, n, 2)};
        } else if (std::strcmp(words[0], "usemtl") == 0) {
            if (++current >= partCount) break;
            used = 0;
            // The texture is the first word after the material's last underscore, less its
            // last character.
            const char* material = line + (words[n > 1 ? 1 : 0] - copy);
            if (n < 2) material = "";
            // Searched in line and not in copy, whose words are already cut apart. A material
            // stone_wood1 gives the texture wood; one without an underscore is used from its
            // start.
            const char* underscore = std::strrchr(material, '_');
            char name[kTextLineSize];
            std::strcpy(name, underscore ? underscore + 1 : material);
            char* nameWords[1];
            int found = splitWordsBy(name, kObjSeparators, nameWords, 1);
            ShapePart& p = parts[current];
            std::memset(p.textureName, 0, sizeof p.textureName);
            if (found == 1) {
                size_t length = std::strlen(nameWords[0]);
                if (length > 0) --length;
                length = std::min(length, sizeof p.textureName - 1);
                std::memcpy(p.textureName, nameWords[0], length);
            }
            p.textureId = -1;
        } else if (std::strcmp(words[0], "f") == 0) {
            FaceWords face;
            readFaceWords(file, words, n, face);
            if (current < 0 || current >= partCount) continue;
            ShapePart& p = parts[current];
            int64_t pos[4], tex[4], nor[4];
            for (int c = 0; c < face.count; ++c) {
                if (!parseCorner(face.words[c], pos[c], tex[c], nor[c])) invalid(line);
                // Texture and normal may be 0 for absent, the position may not. Negative indices,
                // which parseCorner() lets through, are refused here.
                if (pos[c] < 1 || pos[c] > positionsRead || tex[c] < 0 || tex[c] > texCoordsRead || nor[c] < 0 ||
                    nor[c] > normalsRead)
                    invalid(line);
            }
            auto emit = [&](int a, int b, int c) {
                const int corners[3] = {a, b, c};
                Vector3* positions = p.positions();
                Vector3* normals = p.normals();
                TexCoord* texCoords = p.texCoords();
                for (int k = 0; k < 3; ++k) {
                    int i = corners[k];
                    positions[used + k] = tempPositions[pos[i] - 1];
                    normals[used + k] = nor[i] ? tempNormals[nor[i] - 1] : Vector3::zero;
                    texCoords[used + k] = tex[i] ? tempTexCoords[tex[i] - 1] : TexCoord{0.0f, 0.0f};
                }
                // The last corner passed decides: if it names no normal, all three take the one
                // worked out from their positions, replacing what was stored above.
                if (nor[c] == 0) {
                    Vector3 faceNormal;
                    getNormalVectorBy(faceNormal, positions[used], positions[used + 1], positions[used + 2]);
                    for (int k = 0; k < 3; ++k) normals[used + k] = faceNormal;
                }
                used += 3;
            };
            if (used + (face.count == 3 ? 3 : 6) > p.vertexCount) invalid(line);
            emit(0, 1, 2);
            // Corners 0 1 2 3 become 0 1 2 and 2 3 0, which keeps the direction of turn and shares
            // the edge between 0 and 2.
            if (face.count == 4) emit(2, 3, 0);
        }
    }

    // Must come before computeBounds(), which reads the positions. A position (1, 2, 3) becomes
    // (1, 3, -2); a normal is turned alike and also reversed, so (0, 0, 1) becomes (0, -1, 0).
    if (otherAxes) {
        for (int i = 0; i < partCount; ++i) {
            ShapePart& p = parts[i];
            Vector3* positions = p.positions();
            Vector3* normals = p.normals();
            for (int k = 0; k < p.vertexCount; ++k) {
                Vector3 v = positions[k];
                positions[k] = {v.x, v.z, -v.y};
                Vector3 m = normals[k];
                normals[k] = {-m.x, -m.z, m.y};
            }
        }
    }
    computeBounds();
    version = kShapeVersion;
    computeShapeBox();
}

namespace {
TextureManager& textures() { return textureManager ? *textureManager : theTextureManager; }
}  // namespace

// The suffix stays in the part's name, so wood with red becomes wood*red, and another call with
// red makes wood*red*red. An empty or null suffix leaves the name alone.
void Shape::bindTextureBy(const char* suffix, int flags, float hue1, float saturation1, float value1, float hue2,
                          float saturation2, float value2) {
    for (int i = 0; i < partCount; ++i) {
        ShapePart& p = parts[i];
        if (suffix && suffix[0]) {
            size_t length = std::strlen(p.textureName);
            size_t extra = std::strlen(suffix);
            // Name, star, suffix and closing zero share 64 bytes: a name of 40 takes a suffix of
            // 22, making 63 characters, while 23 is refused.
            if (length + 1 + extra >= sizeof p.textureName) {
                if (const char* source = ItemNameSource::current())
                    shapeTag.errorTermination("texture object name is too long (%s+%s), named in file(%s) - "
                                              "bindTextureBy()",
                                              p.textureName, suffix, source);
                shapeTag.errorTermination("texture object name is too long (%s+%s) - bindTextureBy()", p.textureName,
                                          suffix);
            }
            p.textureName[length] = '*';
            std::memcpy(p.textureName + length + 1, suffix, extra + 1);
        }
        p.textureId = textures().getIdBy(p.textureName, flags, hue1, saturation1, value1, hue2, saturation2, value2);
    }
}

// An id leads to its set through getSetBy() and, as the remainder by textureObjectCapacity, to the
// texture within the set. Parts without an id or a set are skipped. GL_TEXTURE_2D is off
// afterwards, whatever it was before.
void Shape::bindTextures() {
    qgl::glEnable(qgl::GL_TEXTURE_2D);
    for (int i = 0; i < partCount; ++i) {
        const int id = parts[i].textureId;
        if (id < 0) continue;
        if (Texture* set = textures().getSetBy(id)) set->bind(id % textureObjectCapacity);
    }
    qgl::glDisable(qgl::GL_TEXTURE_2D);
}

// Changes the entry in the texture set, not the part, so all parts with the same id share the new
// colours. Parts still at -1, before bindTextureBy(), are left out.
void Shape::recolourBy(float hue1, float saturation1, float value1, float hue2, float saturation2, float value2) {
    for (int i = 0; i < partCount; ++i) {
        const int id = parts[i].textureId;
        if (id < 0) continue;
        if (Texture* set = textures().getSetBy(id))
            set->setRecolourBy(id % textureObjectCapacity, hue1, saturation1, value1, hue2, saturation2, value2);
    }
}

void Shape::reloadTextures() {
    for (int i = 0; i < partCount; ++i) {
        const int id = parts[i].textureId;
        if (id < 0) continue;
        if (Texture* set = textures().getSetBy(id)) set->markReloadBy(id % textureObjectCapacity);
    }
}
