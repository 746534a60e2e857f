// The ground source of a stage (ground.txt): the stage file's fifth section and the textures
// it names, painted here.
//   folder NAME                         texture folder, the prefix of every texture below
//   viewRange UNITS
//   music N                             the stage music group
//   clear R G B                         clear the frame to this colour (0-255)
//   fog R G B DENSITY START END
//   background box B sky S side D floor F   the kinds of background (0 none)
//   area X0 Y0 Z0 X1 Y1 Z1              the world box; moveArea the same for sphere moves
//   light ambient R G B | directional R G B DX DY DZ | point R G B RANGE X Y Z
//   layer floor|ceiling|decoration OX OY OZ NX NZ CELL HEIGHT_SCALE TEXTURE_SIZE [skirt]
//     heights flat H | hills LOW HIGH CELLS SEED | image FILE.pgm (grey, beside ground.txt)
//             | form KIND LOW HIGH A B SEED ROUGH (StageLandForms.h)
//     hole I0 J0 I1 J1                  vertex pixels coloured, so their cells are not drawn
//   texture NAME W H PATTERN R G B R G B SCALE [alpha PEAK]   "%folder/NAME", painted
//                                       (ProceduralTextures.h); with alpha it is see-through
//                                       where the pattern is the first colour
//   frames NAME W H PATTERN R G B R G B SCALE    NAME01 to NAME16, the pattern moving along
//   clan PATTERN R G B R G B SCALE      the stage's clan texture "Stage\NAME\Clan"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ProceduralTextures.h"
#include "Registry.h"
#include "StageLandForms.h"
#include "StageWriter.h"
#include "WordSource.h"
#include "engine/FileHelpers.h"
#include "world/GroundLayer.h"

namespace qorvdata {
namespace {

constexpr float kCollisionCell = 20000.0f;  // the loading process's collision cell
constexpr int kCollisionCellLimit = 1000;

// Upper-cases its own copy in place. Texture names are stored and looked up in this form, so
// "Rock" and "ROCK" are one texture.
std::string folded(std::string name) {
    toUpperPath(name.data());
    return name;
}

// Reads into integers first, so that 256 is refused instead of wrapping to 0 in a byte. The output
// is set only when all three values are good.
bool readColour(const WordLine& line, size_t first, Rgb& out, std::string& why) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
        if (!wordInt(line, first + size_t(i), c[i], why)) return false;
        if (c[i] < 0 || c[i] > 255) {
            why = "colour values are 0-255";
            return false;
        }
    }
    out = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])};
    return true;
}

bool readVector(const WordLine& line, size_t first, Vector3& out, std::string& why) {
    return wordFloat(line, first, out.x, why) && wordFloat(line, first + 1, out.y, why) &&
           wordFloat(line, first + 2, out.z, why);
}

// Maps 0-255 to 0-1, so 51 becomes 0.2, with full alpha.
RealColor realOf(Rgb c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }
PackedColor packedOf(Rgb c) { return {c.r, c.g, c.b, 255}; }

// Hashes a lattice point and a seed. Unsigned arithmetic wraps by definition, so the same input
// gives the same hills on each machine; signed integers would not promise that.
uint32_t mixSeed(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 73856093u ^ y * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Smooth hills between low and high: value noise of `cells` across the layer.
void paintHills(std::vector<unsigned char>& picture, int nx, int nz, int low, int high, int cells, uint32_t seed) {
    // The low ten bits give 0 to 1023, and dividing by 1023 makes both 0 and 1 reachable.
    auto lattice = [&](int i, int j) { return float(mixSeed(uint32_t(i), uint32_t(j), seed) & 1023) / 1023.0f; };
    // A layer of nx by nz cells has one more vertex than cells on each axis, hence the "<=".
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            // Places the vertex on the lattice. With nx 20 and 4 cells, vertex 13 lies at 2.6:
            // between lattice points 2 and 3, with a fraction of 0.6.
            const float x = float(i) / float(nx) * float(cells), y = float(j) / float(nz) * float(cells);
            const int x0 = int(x), y0 = int(y);
            float fx = x - float(x0), fy = y - float(y0);
            // Eases the fraction so the slope is zero at lattice points and no creases show there:
            // 0.6 becomes 0.36 * 1.8 = 0.648.
            fx = fx * fx * (3 - 2 * fx);
            fy = fy * fy * (3 - 2 * fy);
            const float top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
            const float bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
            const float t = top + (bottom - top) * fy;
            // Since t stays within 0 to 1, the height stays between low and high. With 50, 150 and
            // t 0.648 it is 50 + 65 = 115.
            const int h = low + int(std::lround(t * float(high - low)));
            // Rows are kHeightPictureSide pixels apart whatever the layer's size, so a smaller
            // layer fills just the corner of the picture. A pixel is three bytes.
            unsigned char* p = &picture[size_t((j * kHeightPictureSide + i) * 3)];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(h);
        }
}

// Hands the form its position as a share of the layer, 0 to 1 on both axes. The cast to a byte
// needs levels of 0-255, so the form has to pass checkLandForm before it gets here.
void paintForm(std::vector<unsigned char>& picture, int nx, int nz, const LandForm& form) {
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const int h = int(std::lround(landLevelAt(form, float(i) / float(nx), float(j) / float(nz))));
            unsigned char* p = &picture[size_t((j * kHeightPictureSide + i) * 3)];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(h);
        }
}

// A grey PGM picture (P2 or P5) covering the layer's vertices.
bool paintImage(std::vector<unsigned char>& picture, int nx, int nz, const std::string& path, std::string& why) {
    std::string data;
    if (!readFile(path, data)) {
        why = "cannot read " + path;
        return false;
    }
    size_t at = 0;
    // Skips blanks and comments, which run from '#' to the end of the line, and returns the next
    // word. It stops on the character after the word without consuming it, and returns false when
    // the data has run out.
    auto nextToken = [&](std::string& out) {
        while (at < data.size()) {
            if (data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
                ++at;
            } else {
                break;
            }
        }
        const size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        out = data.substr(start, at - start);
        return !out.empty();
    };
    std::string magic, w, h, m;
    if (!nextToken(magic) || (magic != "P2" && magic != "P5") || !nextToken(w) || !nextToken(h) || !nextToken(m)) {
        why = path + " is no grey PGM picture";
        return false;
    }
    const int width = std::atoi(w.c_str()), height = std::atoi(h.c_str()), maxValue = std::atoi(m.c_str());
    // The picture may be larger than the layer; what lies beyond the vertices is ignored. A word
    // that is no number reads as 0 and is refused here too, which also keeps the later division by
    // maxValue from dividing by zero.
    if (width < nx + 1 || height < nz + 1 || width > 4096 || height > 4096 || maxValue < 1 || maxValue > 255) {
        why = path + " must cover the layer's vertices, at most 255 grey levels";
        return false;
    }
    std::vector<int> values(size_t(width) * size_t(height));
    if (magic == "P5") {
        // Exactly one byte is skipped. Skipping blanks in general would swallow samples whose
        // value happens to be that of a space or line break, such as 32 or 10.
        ++at;  // the single blank after the header
        if (data.size() < at + values.size()) {
            why = path + " is cut short";
            return false;
        }
        // Read through unsigned char, since a sample of 200 would turn negative where char is
        // signed.
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<unsigned char>(data[at + i]);
    } else {
        for (int& v : values) {
            std::string token;
            if (!nextToken(token)) {
                why = path + " is cut short";
                return false;
            }
            v = std::atoi(token.c_str());
        }
    }
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            // Stretches the picture's own range to 0-255: with a maximum of 15, sample 7 gives 7 *
            // 255 / 15 = 119. The clamp catches samples above the stated maximum or below zero.
            const int v = std::clamp(values[size_t(j * width + i)] * 255 / maxValue, 0, 255);
            unsigned char* p = &picture[size_t((j * kHeightPictureSide + i) * 3)];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
        }
    return true;
}

// Reads a texture's size, pattern, colours and scale starting at word "first", which holds the
// width: the pattern is at first + 2, the colours at + 3 and + 6, the scale at + 9 and an optional
// alpha at + 10.
bool paintTexture(const WordLine& line, size_t first, const std::string& name, int frame, uint32_t seed,
                  DemoTexture& texture, std::string& why) {
    int width = 0, height = 0;
    Rgb a{}, b{};
    float scale = 1;
    if (!wordInt(line, first, width, why) || !wordInt(line, first + 1, height, why) ||
        first + 2 >= line.words.size() || !readColour(line, first + 3, a, why) ||
        !readColour(line, first + 6, b, why) || !wordFloat(line, first + 9, scale, why))
        return false;
    // The size must be that of an existing texture set, because a texture of another size would
    // have no archive to go to.
    if (textureArchiveIndexOf(width, height) < 0) {
        why = "no texture set is " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // Stays -1 when the line gives no alpha, which tells paintPattern to leave it out.
    int alphaPeak = -1;
    if (line.words.size() > first + 10) {
        if (line.words.size() != first + 12 || line.words[first + 10] != "alpha" ||
            !wordInt(line, first + 11, alphaPeak, why) || alphaPeak < 0 || alphaPeak > 255) {
            // Keeps the more exact message if wordInt has already given one.
            if (why.empty()) why = "expected: alpha PEAK (0-255) after the scale";
            return false;
        }
        texture.withAlpha = true;
    }
    texture.name = folded(name);
    texture.width = width;
    texture.height = height;
    return paintPattern(line.words[first + 2], width, height, a, b, scale, frame, seed, texture.rgba, why, alphaPeak);
}

}  // namespace

// Works in two stages. The lines are taken in order, each filling the ground settings, lights,
// layers or textures, and the first bad one ends the read with its place in the error. Then the
// whole is checked: required lines, textures the game will ask for, and the section itself.
// stage.light must exist beforehand. After a failure the stage is left partly filled and should
// not be used.
bool readStageGround(const std::string& path, const std::vector<WordLine>& lines, const std::string& stageName,
                     int mapNumber, const StageCatalogue& catalogue, StageBuild& stage, std::string& error) {
    // Keeps the final slash. For a path without one, npos + 1 wraps to 0 and the folder is empty,
    // so pictures are sought in the current directory.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    GroundSectionSource& ground = stage.ground;
    ground = {};
    Light& light = *stage.light;
    light.clear();
    light.changed = 0;
    // The ground only points to the stage's light, so the light must live as long as the ground is
    // used.
    ground.light = &light;
    GroundSettingsInfo& s = ground.settings;
    s.unused = 1.0f;
    s.mapNumber = mapNumber;
    bool haveArea = false, haveMoveArea = false, haveFolder = false;
    std::map<std::string, int> textureLines;  // folded texture name -> its line
    // Counts up with each painted texture, single frames included, so a new line changes the seeds
    // of the textures after it.
    uint32_t seed = 1;
    for (const WordLine& line : lines) {
        // Relies on each line having at least one word.
        const std::string& word = line.words[0];
        std::string why;
        bool ok = true;
        if (word == "folder") {
            ok = hasWords(line, 2, why);
            if (ok && line.words[1].size() + 12 >= size_t(kGroundFolderSize)) ok = false, why = "folder name too long";
            if (ok) ground.textureFolder = line.words[1], haveFolder = true;
        } else if (word == "viewRange") {
            ok = hasWords(line, 2, why) && wordFloat(line, 1, ground.viewRange, why);
            // Refusing such values here lets the closing check take a range of 0 or less as a
            // missing line.
            if (ok && ground.viewRange <= 0) ok = false, why = "the view range must be above 0";
        } else if (word == "music") {
            ok = hasWords(line, 2, why) && wordInt(line, 1, s.musicType, why);
        } else if (word == "clear") {
            Rgb c{};
            ok = hasWords(line, 4, why) && readColour(line, 1, c, why);
            s.clearFlag = 1;
            s.clearColor = realOf(c);
        } else if (word == "fog") {
            Rgb c{};
            ok = hasWords(line, 7, why) && readColour(line, 1, c, why) && wordFloat(line, 4, s.fogDensity, why) &&
                 wordFloat(line, 5, s.fogStart, why) && wordFloat(line, 6, s.fogEnd, why);
            s.fogFlag = 1;
            s.fogColor = realOf(c);
        } else if (word == "background") {
            ok = hasWords(line, 9, why) && line.words[1] == "box" && line.words[3] == "sky" &&
                 line.words[5] == "side" && line.words[7] == "floor";
            // A wrong word count has its message from hasWords already; this one is for misplaced
            // keywords.
            if (!ok && why.empty()) why = "expected: background box B sky S side D floor F";
            ok = ok && wordInt(line, 2, s.sphereType, why) && wordInt(line, 4, s.skyType, why) &&
                 wordInt(line, 6, s.sideType, why) && wordInt(line, 8, s.floorType, why);
            if (ok && (s.sphereType < 0 || s.sphereType > 2 || s.skyType < 0 || s.skyType > 2 || s.sideType < 0 ||
                       s.sideType > 2 || s.floorType < 0 || s.floorType > 2))
                ok = false, why = "background kinds are 0 to 2";
        } else if (word == "area" || word == "moveArea") {
            Vector3 a{}, b{};
            ok = hasWords(line, 7, why) && readVector(line, 1, a, why) && readVector(line, 4, b, why);
            if (ok && (b.x <= a.x || b.y <= a.y || b.z <= a.z)) ok = false, why = "the second corner must be larger";
            if (ok && word == "area") {
                const Vector3 size{b.x - a.x, b.y - a.y, b.z - a.z};
                // Each axis must hold at least one whole collision cell, and the product of whole
                // cells may not pass the limit. An area of 250000 x 100000 x 40000 makes 12 * 5 *
                // 2 = 120 cells. The product is taken in double so that huge areas cannot overflow
                // an int and slip under the limit.
                if (size.x < kCollisionCell || size.y < kCollisionCell || size.z < kCollisionCell) {
                    ok = false;
                    why = "every axis of the area needs 20000 units or more (the collision cell)";
                } else if (double(int(size.x / kCollisionCell)) * int(size.y / kCollisionCell) *
                               int(size.z / kCollisionCell) >
                           kCollisionCellLimit) {
                    ok = false;
                    why = "the area makes more than 1000 collision cells of 20000 units";
                }
                s.areaMin = a;
                s.areaMax = b;
                haveArea = true;
            } else if (ok) {
                // The move area has ordered corners like the area, but the cell limits do not
                // apply to it.
                s.moveAreaMin = a;
                s.moveAreaMax = b;
                haveMoveArea = true;
            }
        } else if (word == "light") {
            Rgb c{};
            Vector3 v{};
            float range = 0;
            const std::string kind = line.words.size() > 1 ? line.words[1] : "";
            // Tested before the kind, so that none of the three add calls runs with a full pool.
            if (light.count >= Light::kPoolSize) {
                ok = false, why = "more lights than the pool holds";
            } else if (kind == "ambient") {
                ok = hasWords(line, 5, why) && readColour(line, 2, c, why);
                if (ok) light.addAmbientFactorBy(packedOf(c));
            } else if (kind == "directional") {
                ok = hasWords(line, 8, why) && readColour(line, 2, c, why) && readVector(line, 5, v, why);
                // Normalizing divides by the length, so a direction close to zero has to be
                // refused first.
                if (ok && v.length() < 1e-6f) ok = false, why = "a direction of no length";
                if (ok) {
                    v.normalize();
                    light.addDirectionalFactorBy(packedOf(c), v);
                }
            } else if (kind == "point") {
                ok = hasWords(line, 9, why) && readColour(line, 2, c, why) && wordFloat(line, 5, range, why) &&
                     readVector(line, 6, v, why);
                if (ok) light.addPointFactorBy(packedOf(c), range, v);
            } else {
                ok = false, why = "lights are ambient, directional or point";
            }
        } else if (word == "layer") {
            GroundLayerSource layer;
            GroundLayerInfo& info = layer.info;
            static const char* const types[] = {"floor", "ceiling", "decoration"};
            // Stays -1 when the word is missing or unknown. Otherwise it is the place in the list:
            // floor 0, ceiling 1, decoration 2.
            info.type = -1;
            for (int t = 0; t < 3; ++t)
                if (line.words.size() > 1 && line.words[1] == types[t]) info.type = t;
            ok = info.type >= 0 && (line.words.size() == 10 || line.words.size() == 11);
            if (!ok) why = "expected: layer floor|ceiling|decoration OX OY OZ NX NZ CELL HEIGHT_SCALE TEXTURE_SIZE [skirt]";
            ok = ok && readVector(line, 2, info.origin, why) && wordInt(line, 5, info.nx, why) &&
                 wordInt(line, 6, info.nz, why) && wordFloat(line, 7, info.cellSize, why) &&
                 wordFloat(line, 8, info.heightScale, why) && wordFloat(line, 9, info.textureSize, why);
            if (ok && line.words.size() == 11) {
                ok = line.words[10] == "skirt";
                if (!ok) why = "expected 'skirt'";
                info.skirt = 1;
            }
            const char* reason = "";
            // The painters index the picture by nx and nz without a test of their own, so a layer
            // must pass here before a heights or hole line can reach it.
            if (ok && !GroundLayer::infoIsValid(info, reason)) ok = false, why = std::string("bad layer ") + reason;
            if (ok && ground.layers.size() >= size_t(kGroundLayerLimit)) ok = false, why = "more than four layers";
            // All zero, so a layer without a heights line is flat at height 0.
            layer.picture.assign(kHeightPictureSize, 0);
            if (ok) ground.layers.push_back(std::move(layer));
        } else if (word == "heights" || word == "hole") {
            if (ground.layers.empty()) {
                ok = false, why = "'" + word + "' before the first layer";
            } else {
                // Heights and holes go to the latest layer, and in the order given: a heights line
                // after a hole paints over it, so holes belong last.
                GroundLayerSource& layer = ground.layers.back();
                const int nx = layer.info.nx, nz = layer.info.nz;
                const std::string kind = line.words.size() > 1 ? line.words[1] : "";
                if (word == "hole") {
                    int c[4] = {};
                    ok = hasWords(line, 5, why);
                    for (int i = 0; ok && i < 4; ++i) ok = wordInt(line, size_t(1 + i), c[i], why);
                    // The corners are vertices, both included, so nx and nz themselves are
                    // allowed.
                    if (ok && (c[0] < 0 || c[1] < 0 || c[2] > nx || c[3] > nz || c[0] > c[2] || c[1] > c[3]))
                        ok = false, why = "a hole lies within the layer's vertices";
                    for (int j = c[1]; ok && j <= c[3]; ++j)
                        for (int i = c[0]; i <= c[2]; ++i) {
                            unsigned char* p = &layer.picture[size_t((j * kHeightPictureSide + i) * 3)];
                            // Height pixels have three equal bytes; unequal ones are what sets a
                            // hole apart.
                            p[0] = 200, p[1] = 0, p[2] = 0;
                        }
                } else if (kind == "flat") {
                    int h = 0;
                    ok = hasWords(line, 3, why) && wordInt(line, 2, h, why);
                    if (ok && (h < 0 || h > 255)) ok = false, why = "heights are 0-255";
                    for (int j = 0; ok && j <= nz; ++j)
                        for (int i = 0; i <= nx; ++i) {
                            unsigned char* p = &layer.picture[size_t((j * kHeightPictureSide + i) * 3)];
                            p[0] = p[1] = p[2] = static_cast<unsigned char>(h);
                        }
                } else if (kind == "hills") {
                    int low = 0, high = 0, cells = 0, hillSeed = 0;
                    ok = hasWords(line, 6, why) && wordInt(line, 2, low, why) && wordInt(line, 3, high, why) &&
                         wordInt(line, 4, cells, why) && wordInt(line, 5, hillSeed, why);
                    if (ok && (low < 0 || high > 255 || low > high || cells < 1))
                        ok = false, why = "hills between heights 0-255 over one cell or more";
                    if (ok) paintHills(layer.picture, nx, nz, low, high, cells, uint32_t(hillSeed));
                } else if (kind == "form") {
                    LandForm form;
                    ok = hasWords(line, 9, why) && wordInt(line, 3, form.low, why) && wordInt(line, 4, form.high, why) &&
                         wordFloat(line, 5, form.a, why) && wordFloat(line, 6, form.b, why) &&
                         wordInt(line, 7, form.seed, why) && wordInt(line, 8, form.rough, why);
                    if (ok) form.kind = line.words[2];
                    // Must come before painting, as paintForm does no checks.
                    ok = ok && checkLandForm(form, why);
                    if (ok) paintForm(layer.picture, nx, nz, form);
                } else if (kind == "image") {
                    ok = hasWords(line, 3, why) && paintImage(layer.picture, nx, nz, folder + line.words[2], why);
                } else {
                    ok = false, why = "heights are flat, hills, form or image";
                }
            }
        } else if (word == "texture" || word == "frames" || word == "clan") {
            const bool clan = word == "clan";
            // A clan line has no name or size and so three words fewer than the other two: 9
            // against 12. The alpha pair, which texture alone may have, makes 14.
            ok = line.words.size() == (clan ? 9u : 12u) || (word == "texture" && line.words.size() == 14u);
            if (!ok) why = clan ? "expected: clan PATTERN R G B R G B SCALE"
                                : "expected: " + word + " NAME W H PATTERN R G B R G B SCALE" +
                                      (word == "texture" ? " [alpha PEAK]" : "");
            // The folder becomes part of the name. The clan texture is named after the stage
            // instead and can come first.
            if (ok && !haveFolder && !clan) ok = false, why = "textures come after the folder";
            const int frames = word == "frames" ? 16 : 1;
            for (int f = 0; ok && f < frames; ++f) {
                char suffix[8] = "";
                // Frames are named from 01 although f starts at 0.
                if (word == "frames") std::snprintf(suffix, sizeof suffix, "%02d", f + 1);
                const std::string name = clan ? "Stage\\" + stageName + "\\Clan"
                                              : ground.textureFolder + "\\" + line.words[1] + suffix;
                DemoTexture texture;
                WordLine shaped = line;
                // Puts in the missing name and size, which turns the 9 words into 12 and moves the
                // pattern to word 4, where paintTexture looks for it when the size starts at word
                // 2.
                if (clan) shaped.words.insert(shaped.words.begin() + 1, {"Clan", "64", "64"});
                ok = paintTexture(shaped, 2, name, f, seed++, texture, why);
                // Looks for the folded name both in this ground and in the catalogue, so names
                // that differ only in case count as the same.
                if (ok && (textureLines.count(texture.name) || catalogue.hasTexture(texture.name)))
                    ok = false, why = "texture " + name + " given twice";
                if (ok) {
                    // Recorded before the push, because the move below may leave the name empty.
                    textureLines[texture.name] = line.line;
                    stage.textures.push_back(std::move(texture));
                }
            }
        } else {
            ok = false;
            why = "unknown word '" + word + "'";
        }
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
    }
    if (!haveFolder || !haveArea || ground.viewRange <= 0) {
        error = path + ": a ground needs its folder, view range and area";
        return false;
    }
    // Without a moveArea line sphere moves get the whole area. This waits until after the loop
    // since the area may stand on a later line.
    if (!haveMoveArea) {
        s.moveAreaMin = s.areaMin;
        s.moveAreaMax = s.areaMax;
    }
    // Every texture the ground reader asks for by the background kinds and layers.
    std::vector<std::string> wanted;
    // Folds as paintTexture does; otherwise the lookup below would miss textures that exist.
    auto want = [&](const std::string& leaf) { wanted.push_back(folded(ground.textureFolder + "\\" + leaf)); };
    if (s.sphereType == SPHERE_BOX_WITH_FLOOR) want("SphereFloor");
    if (s.sphereType != SPHERE_NONE)
        for (const char* face : {"SphereCeiling", "SphereEast", "SphereSouth", "SphereWest", "SphereNorth"}) want(face);
    if (s.skyType == SKY_OUTER_AND_INNER) want("SkyInnerLayer");
    if (s.skyType != SKY_NONE) want("SkyOuterLayer");
    // The kind is part of the loop condition, so no side layer is asked for when there is none.
    for (int i = 1; s.sideType != SIDE_NONE && i <= 6; ++i) want("SideLayer" + std::to_string(i));
    // Asks for FloorAni01 to FloorAni16, the names that one "frames FloorAni" line produces.
    for (int i = 1; s.floorType != FLOOR_NONE && i <= 16; ++i) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "FloorAni%02d", i);
        want(leaf);
    }
    // Layers are numbered from 0 in source order, so the first needs Ground0Map; swapping layers
    // swaps their textures.
    for (size_t i = 0; i < ground.layers.size(); ++i) want("Ground" + std::to_string(i) + "Map");
    // Asked for whatever the settings are, so a stage needs a clan line unless the catalogue
    // already has the texture.
    wanted.push_back(folded("Stage\\" + stageName + "\\Clan"));
    for (const std::string& name : wanted)
        if (!textureLines.count(name) && !catalogue.hasTexture(name)) {
            error = path + ": the game asks for the texture " + name + ", which no line paints";
            return false;
        }
    // Comes last because it judges the finished section, with the move area filled in.
    if (!checkGroundSection(ground, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace qorvdata
