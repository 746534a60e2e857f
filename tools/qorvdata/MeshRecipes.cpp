/*
 * Reads two small line-based languages, one for shapes built of boxes, quads and triangles and one
 * for skeletons with timed keys, into the sources the archive encoders take. Each reader splits
 * the text into words, picks a branch by the first word of a line and adds to the result as it
 * goes. Line order therefore matters: faces join the latest part in the latest colour, and a node
 * must come before its children and keys. The first bad line ends the reading with its number, and
 * checks on the whole recipe follow the last line.
 */
#include "MeshRecipes.h"

#include <cmath>

#include "WordSource.h"

namespace qorvdata {
namespace {

// Recipes give angles in degrees and rotations are stored in radians: 90 becomes about 1.5708.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Swapping a and b reverses the result, so the order of corners in addFace decides which way a
// face looks.
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Reads three words per vector from word first on: with first = 1 the second vector starts at word
// 4. On failure the components already read stay in out.
bool readVectors(const WordLine& line, size_t first, int count, Vector3* out, std::string& error) {
    for (int i = 0; i < count; ++i) {
        const size_t w = first + 3 * static_cast<size_t>(i);
        if (!wordFloat(line, w, out[i].x, error) || !wordFloat(line, w + 1, out[i].y, error) ||
            !wordFloat(line, w + 2, out[i].z, error))
            return false;
    }
    return true;
}

// A flat face of 3 or 4 corners as triangles with the face normal.
bool addFace(ShpPartSource& part, const Vector3* corners, int count, const TexCoord* uv, PackedColor color,
             std::string& error) {
    // The normal comes from the first three corners; a fourth is taken to lie in their plane.
    Vector3 n = cross(minus(corners[1], corners[0]), minus(corners[2], corners[0]));
    // The cross product's length is twice the triangle's area. Near zero there is no direction to
    // normalise, so corners that coincide or lie in a line are refused before anything is added.
    if (n.length() < 1e-6f) {
        error = "a face without area";
        return false;
    }
    n.normalize();
    // Indices count from the start of the part, so the size is taken before the new corners go in.
    // Every face adds its own corners, which lets adjoining faces keep different normals.
    const int32_t base = static_cast<int32_t>(part.positions.size());
    for (int i = 0; i < count; ++i) {
        part.positions.push_back(corners[i]);
        part.normals.push_back(n);
        part.colors.push_back(color);
        part.texCoords.push_back(uv[i]);
    }
    // The part must already have a group; shapeFromRecipe adds one when it creates the part.
    auto& indices = part.groups[0].indices;
    indices.insert(indices.end(), {base, base + 1, base + 2});
    // With base 8 a quad gives 8, 9, 10 and 10, 11, 8: both triangles turn the same way and share
    // the diagonal.
    if (count == 4) indices.insert(indices.end(), {base + 2, base + 3, base});
    return true;
}

// The two corners may be any opposite pair, since they are sorted into a minimum m and a maximum M
// first. A box adds 24 vertices and 36 indices.
bool addBox(ShpPartSource& part, const Vector3& a, const Vector3& b, float u, float v, PackedColor color,
            std::string& error) {
    const Vector3 m{std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    const Vector3 M{std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    // A flat box would fail in addFace with some faces already added; testing here leaves the part
    // untouched and names the cause.
    if (M.x - m.x <= 0 || M.y - m.y <= 0 || M.z - m.z <= 0) {
        error = "a box needs a size in x, y and z";
        return false;
    }
    // The corner order makes each normal point outwards. For -z on a unit box the edges from the
    // first corner are (0,1,0) and (1,1,0), whose cross product is (0,0,-1). Reordering a row
    // would turn that face inwards.
    const Vector3 faces[6][4] = {
        {{m.x, m.y, m.z}, {m.x, M.y, m.z}, {M.x, M.y, m.z}, {M.x, m.y, m.z}},  // -z
        {{m.x, m.y, M.z}, {M.x, m.y, M.z}, {M.x, M.y, M.z}, {m.x, M.y, M.z}},  // +z
        {{m.x, m.y, m.z}, {M.x, m.y, m.z}, {M.x, m.y, M.z}, {m.x, m.y, M.z}},  // -y
        {{m.x, M.y, m.z}, {m.x, M.y, M.z}, {M.x, M.y, M.z}, {M.x, M.y, m.z}},  // +y
        {{m.x, m.y, m.z}, {m.x, m.y, M.z}, {m.x, M.y, M.z}, {m.x, M.y, m.z}},  // -x
        {{M.x, m.y, m.z}, {M.x, M.y, m.z}, {M.x, M.y, M.z}, {M.x, m.y, M.z}},  // +x
    };
    // u runs along a face's first edge, which is y on -z but x on +z. Every face gets the same
    // repeats, whatever its size.
    const TexCoord uv[4] = {{0, 0}, {u, 0}, {u, v}, {0, v}};
    for (const auto& face : faces)
        if (!addFace(part, face, 4, uv, color, error)) return false;
    return true;
}

}  // namespace

// If splitting fails, shape is left as it was; after a later failure it holds the parts read so
// far, so use it only on true.
bool shapeFromRecipe(const std::string& text, ShpSource& shape, std::string& error) {
    std::vector<WordLine> lines;
    if (!splitWordLines(text, lines, error)) return false;
    shape.parts.clear();
    // Lives outside the loop, so a colour carries on into later parts until the next 'color'.
    PackedColor color = packedColorWhite;
    for (const WordLine& line : lines) {
        const std::string& word = line.words[0];
        std::string why;
        bool ok = true;
        if (word == "part") {
            ShpPartSource part;
            ok = line.words.size() == 2 || line.words.size() == 3;
            if (ok) {
                part.textureName = line.words[1];
                if (line.words.size() == 3) ok = wordInt(line, 2, part.flags, why);
                // The single group that addFace fills; without it groups[0] would not exist.
                part.groups.push_back({});
                shape.parts.push_back(std::move(part));
            } else {
                why = "'part' takes a texture and optional flags";
            }
        } else if (word == "color") {
            int c[4] = {255, 255, 255, 255};
            ok = line.words.size() == 4 || line.words.size() == 5;
            if (!ok) why = "'color' takes red, green, blue and an optional alpha";
            // Word i fills c[i - 1], and a missing alpha keeps 255: "color 255 128 0" gives 255,
            // 128, 0, 255. Values are checked before the narrowing to bytes below, where 256 would
            // wrap to 0.
            for (size_t i = 1; ok && i < line.words.size(); ++i) {
                ok = wordInt(line, i, c[i - 1], why);
                if (ok && (c[i - 1] < 0 || c[i - 1] > 255)) ok = false, why = "colour values are 0-255";
            }
            color = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
        } else if (word == "box" || word == "quad" || word == "tri") {
            // The branches below use parts.back(), which needs at least one part.
            if (shape.parts.empty()) {
                why = "'" + word + "' before the first 'part'";
                ok = false;
            } else if (word == "box") {
                Vector3 c[2];
                float u = 1, v = 1;
                // The word itself and two corners make 7 words; the two repeats make 9.
                ok = (line.words.size() == 7 || line.words.size() == 9) && readVectors(line, 1, 2, c, why);
                if (ok && line.words.size() == 9) ok = wordFloat(line, 7, u, why) && wordFloat(line, 8, v, why);
                // A message from reading a number is kept; this general one is only for when none
                // was set, as with a wrong word count.
                if (!ok && why.empty()) why = "'box' takes two corners and optional repeats";
                ok = ok && addBox(shape.parts.back(), c[0], c[1], u, v, color, why);
            } else {
                const int count = word == "quad" ? 4 : 3;
                Vector3 c[4];
                const TexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                // That is 13 words for a quad and 10 for a triangle, which uses only the first
                // three texture corners.
                ok = line.words.size() == size_t(1 + 3 * count) && readVectors(line, 1, count, c, why);
                if (!ok && why.empty()) why = "'" + word + "' takes " + std::to_string(count) + " corners";
                ok = ok && addFace(shape.parts.back(), c, count, uv, color, why);
            }
        } else {
            ok = false;
            why = "unknown word '" + word + "'";
        }
        if (!ok) {
            error = "line " + std::to_string(line.line) + ": " + why;
            return false;
        }
    }
    if (shape.parts.empty()) {
        error = "no part";
        return false;
    }
    // Catches a 'part' followed directly by another or by the end of the text, which no single
    // line can show.
    for (const auto& part : shape.parts)
        if (part.positions.empty()) {
            error = "a part without faces";
            return false;
        }
    return true;
}

bool skeletonFromRecipe(const std::string& text, SkeSource& skeleton, std::string& error) {
    std::vector<WordLine> lines;
    if (!splitWordLines(text, lines, error)) return false;
    skeleton = {};
    bool haveDuration = false;
    // Gives the index of a node already read, or -1. Nodes are only appended, so an index stays
    // valid for the whole reading.
    auto nodeOf = [&](const std::string& name) -> int {
        for (size_t i = 0; i < skeleton.nodes.size(); ++i)
            if (skeleton.nodes[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // Reads an axis and an angle from four words. The axis may have any length: "0 0 2 90" gives
    // about 1.5708 around (0, 0, 1). A zero axis is refused even for an angle of 0.
    auto turnOf = [&](const WordLine& line, size_t first, Rotation& r, std::string& why) {
        float axis[3], degrees;
        if (!wordFloat(line, first, axis[0], why) || !wordFloat(line, first + 1, axis[1], why) ||
            !wordFloat(line, first + 2, axis[2], why) || !wordFloat(line, first + 3, degrees, why))
            return false;
        Vector3 d{axis[0], axis[1], axis[2]};
        if (d.length() < 1e-6f) {
            why = "a turn needs an axis";
            return false;
        }
        d.normalize();
        r = {degrees * kDegrees, d.x, d.y, d.z};
        return true;
    };
    for (const WordLine& line : lines) {
        const std::string& word = line.words[0];
        std::string why;
        bool ok = true;
        if (word == "duration") {
            ok = hasWords(line, 2, why) && wordInt(line, 1, skeleton.duration, why);
            if (ok && skeleton.duration < 0) ok = false, why = "a negative duration";
            haveDuration = ok;
        } else if (word == "node") {
            SkeNodeSource node;
            // Six words are 'node', name, parent and position; the turn's axis and angle make ten.
            ok = line.words.size() == 6 || line.words.size() == 10;
            if (!ok) why = "'node' takes a name, a parent, a position and an optional turn";
            if (ok && nodeOf(line.words[1]) >= 0) ok = false, why = "node '" + line.words[1] + "' given twice";
            if (ok) {
                node.name = line.words[1];
                if (line.words[2] != "-") {
                    // Only nodes already stored are searched, so a parent's index is always below
                    // its child's, and neither a cycle nor a node that is its own parent can
                    // arise.
                    node.parent = nodeOf(line.words[2]);
                    if (node.parent < 0) ok = false, why = "parent '" + line.words[2] + "' not given before";
                }
            }
            ok = ok && readVectors(line, 3, 1, &node.restPosition, why);
            if (ok && line.words.size() == 10) ok = turnOf(line, 6, node.restRotation, why);
            if (ok) skeleton.nodes.push_back(std::move(node));
        } else if (word == "turn" || word == "move") {
            // A missing name gives -1 as an unknown one does, so the index is used only after the
            // test below.
            const int index = line.words.size() > 1 ? nodeOf(line.words[1]) : -1;
            int time = 0;
            ok = index >= 0;
            if (!ok) why = "'" + word + "' of a node not given";
            ok = ok && hasWords(line, word == "turn" ? 7 : 6, why) && wordInt(line, 2, time, why);
            if (ok && word == "turn") {
                SkeRotationKeySource key{time, {}};
                ok = turnOf(line, 3, key.rotation, why);
                auto& keys = skeleton.nodes[size_t(index)].rotationKeys;
                // Times must rise strictly within a list: after a key at 10, another at 10 or 5 is
                // refused and 11 is taken. Turns and moves have separate lists, so one of each may
                // share a time.
                if (ok && !keys.empty() && keys.back().time >= time) ok = false, why = "keys out of time order";
                if (ok) keys.push_back(key);
            } else if (ok) {
                SkePositionKeySource key{time, {}};
                ok = readVectors(line, 3, 1, &key.position, why);
                auto& keys = skeleton.nodes[size_t(index)].positionKeys;
                if (ok && !keys.empty() && keys.back().time >= time) ok = false, why = "keys out of time order";
                if (ok) keys.push_back(key);
            }
        } else {
            ok = false;
            why = "unknown word '" + word + "'";
        }
        if (!ok) {
            error = "line " + std::to_string(line.line) + ": " + why;
            return false;
        }
    }
    // A duration of 0 is allowed, so a flag, not the value, tells whether one was given.
    if (!haveDuration || skeleton.nodes.empty()) {
        error = "a skeleton needs its duration and a node";
        return false;
    }
    return true;
}

}  // namespace qorvdata
