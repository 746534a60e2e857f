// A stage recipe (stage.txt): a whole stage from a few lines, expanded into the five sources the
// stage readers take. Objects, points and routes are set down on the recipe's own ground.
//   world SIDE CELL SCALE [drop]     a square floor layer of SIDE cells of CELL units, SCALE
//                                    units a height step; "drop": no skirt to the horizon
//   land KIND LOW HIGH A B SEED ROUGH   its heights (StageLandForms.h)
//   view RANGE | music N
//   sky R G B R G B                  zenith and horizon of the background box
//   clouds R G B R G B SCALE         a cloud layer under the box (none without the line)
//   band PATTERN R G B R G B SCALE   the far side band
//   haze R G B START END             fog and clear colour
//   sun R G B DX DY DZ | ambient R G B (70 70 70 without the line)
//   soil PATTERN R G B R G B SCALE   the ground's texture
//   below PATTERN R G B R G B SCALE [still]   the background floor, moving unless still
//   object MODEL X Z [options]       options: yaw DEG, lift UNITS, flags N, flare SIZE R G B A
//   ring MODEL RADIUS COUNT [phase DEG] [options]    each turned to face the middle
//   row MODEL X0 Z0 X1 Z1 COUNT [options]
//   grid MODEL X0 Z0 X1 Z1 NX NZ [options]           a place of a grid too near a start, an
//                                    item, a route point or another object is left out
//   scatter MODEL COUNT RMIN RMAX SEED [options]     random places and turns, left out the same
//   starts RADIUS [ACROSS]           16 network starts on a ring (an ellipse ACROSS wide in x)
//                                    facing the middle; the single-player start on it at the south
//   items RADIUS [ACROSS]            item points on a ring
//   patrol RADIUS [ACROSS]           the route the computer players walk round
//   raiders KEY VALUE ...            a skirmish stage's raiders, each key changing what the stage
//                                    number and game type give them: level (their skill, 0 for
//                                    the first stage's, 1 for the last one's), armor, shield,
//                                    speed (km/h), turn (degrees a second), range (m), aim
//                                    (degrees), pause and burst (s of the firing rhythm), keep
//                                    (units from the target), wave (raiders a wave), every (s
//                                    between waves)
// A map with a row in the skirmish table gets its mission: a raider for each of the row's red
// characters, in the row's order and in waves, so that the stage select's red portraits are the
// raiders the player meets; the blue ones come beside the player.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "StageLandForms.h"
#include "StageWriter.h"
#include "WordSource.h"

namespace qorvdata {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMechLift = 700.0f;   // a mech is put down this far above the ground
constexpr float kItemLift = 300.0f;
constexpr float kStartClearance = 900.0f;  // room a mech needs beside an object's footprint
constexpr int kComputerSlots = 15;     // actor slots 1 to 15: the players' slots of the ranking
constexpr int kWaveSeconds = 30;       // between the mission's waves of raiders
constexpr float kWingmanLevel = 0.5f;  // the blue computer players' skill on every stage

// Half the widest extent of each model across the ground, for keeping starts and items clear.
float footprintOf(const std::string& model) {
    static const std::map<std::string, float> sizes = {
        {"OBJECT\\WALL", 1000},     {"OBJECT\\TOWER", 550},  {"OBJECT\\RAMP", 2000},    {"OBJECT\\GATE", 600},
        {"OBJECT\\DOOR", 400},      {"OBJECT\\LAMP", 80},    {"OBJECT\\BLOCKER", 500},  {"OBJECT\\HATCH", 600},
        {"DEMO\\CRATE", 150},       {"OBJECT\\CONTAINER", 650}, {"OBJECT\\CRANE", 3300}, {"OBJECT\\SILO", 1250},
        {"OBJECT\\CORE", 850},      {"OBJECT\\ROCK", 750},   {"OBJECT\\SHELF", 1550},   {"OBJECT\\PILLAR", 300},
        {"OBJECT\\BLOCK", 850},     {"OBJECT\\RUIN", 1050},  {"OBJECT\\HULL", 3550},    {"OBJECT\\PIPE", 2550},
        {"OBJECT\\TANK", 750},      {"OBJECT\\REED", 0},     {"OBJECT\\DIGGER", 1750},  {"OBJECT\\DECK", 0},
        {"OBJECT\\MAST", 150},      {"OBJECT\\DAM", 5000},   {"OBJECT\\TIERS", 2100},   {"OBJECT\\SPAN", 4000},
        {"OBJECT\\SPIRE", 1250},    {"OBJECT\\RAMPART", 1550}, {"OBJECT\\HUT", 1100}};
    auto found = sizes.find(model);
    return found == sizes.end() ? 1000.0f : found->second;
}

struct Placed {
    std::string model;
    float x = 0, z = 0, yaw = 0, lift = 0;
    std::string options;  // passed on to the object line
};

struct Point2 {
    float x = 0, z = 0, yaw = 0;
};

uint32_t nextRandom(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}
float unitRandom(uint32_t& s) { return float(nextRandom(s)) / 16777216.0f; }

// The yaw (degrees) that looks from (x, z) toward the middle.
float yawToMiddle(float x, float z) {
    float yaw = std::atan2(-x, -z) * 180.0f / kPi;
    if (yaw < 0) yaw += 360.0f;
    return yaw;
}

std::string fmt(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", double(v));
    return text;
}

struct SkirmishRowSource {
    int gameType = 0, timeLimit = 0, fragLimit = 0;
    std::vector<int> blue, red;
};

std::vector<int> numbersOf(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    for (int v; in >> v;) out.push_back(v);
    return out;
}

bool skirmishRowOf(const std::string& table, int stage, SkirmishRowSource& row) {
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '|');) cells.push_back(cell);
        if (cells.size() != 6) continue;
        const std::vector<int> head = numbersOf(cells[0]);
        if (head.size() != 1 || head[0] != stage) continue;
        row.gameType = std::atoi(cells[1].c_str());
        row.timeLimit = std::atoi(cells[2].c_str());
        row.fragLimit = std::atoi(cells[3].c_str());
        row.blue = numbersOf(cells[4]);
        row.red = numbersOf(cells[5]);
        return true;
    }
    return false;
}

// The weapons (item slots 0 and 4) a computer player carries for the game type and its tier.
void weaponsFor(int gameType, int tier, int& first, int& second) {
    static const int general[4][2] = {{0, 13}, {7, 13}, {3, 13}, {1, 13}};
    first = general[std::min(tier, 3)][0];
    second = general[std::min(tier, 3)][1];
    switch (gameType) {
    case 2: case 3: first = 3, second = -1; break;
    case 4: case 5: first = tier < 2 ? 5 : 24, second = -1; break;
    case 6: case 7: first = 36, second = -1; break;
    case 8: case 9: first = 25, second = -1; break;
    case 10: case 11: first = tier < 2 ? 22 : 23, second = -1; break;
    default: break;
    }
}

// How the raiders of a stage fight. Their skill grows with the stage; their armour follows
// the game type, since a spawn record's armour stands whatever the type gives the players:
// one shot in sudden death, the arena types' armour without shield there.
struct RaiderSkill {
    int armor = 0, shield = 0, kind = 1;
    float speed = 0, turn = 0, range = 0, aim = 0, pause = 0, burst = 0, keep = 4000, strafe = 10;
};

// level: 0 for the first stage's raiders, 1 for the last one's.
RaiderSkill raiderSkillFor(float level, int gameType) {
    const float t = std::clamp(level, 0.0f, 1.5f);
    RaiderSkill k;
    k.armor = int(std::lround(100.0f + 60.0f * t));
    k.shield = int(std::lround(50.0f + 30.0f * t));
    k.speed = 70.0f + 25.0f * t;
    k.turn = 90.0f + 50.0f * t;
    k.range = 80.0f + 100.0f * t;
    k.aim = 3.0f - 1.5f * t;
    k.pause = 4.0f - 2.0f * t;
    k.burst = 1.0f + 0.5f * t;
    if (gameType < 2 || gameType > 11) return k;
    // The arenas give no shield; a lone weapon in the hand is never restocked by the computer
    // players' rules, so the arena raiders carry their ammunition without end.
    k.kind = 2;
    k.shield = 0;
    if (gameType == 2 || gameType == 3) {
        k.armor = 10;
    } else if (gameType == 10 || gameType == 11) {
        k.armor = int(std::lround(90.0f + 60.0f * t));
        k.keep = 900;  // within the reach of blade and flail
        k.strafe = 3;
    } else {
        k.armor = int(std::lround(120.0f + 80.0f * t));
        if (gameType == 4 || gameType == 5) k.keep = 2500;  // where the shot still holds together
    }
    return k;
}

class Recipe {
public:
    Recipe(const std::string& path, const std::string& name) : path_(path), name_(name) {}

    bool read(const std::vector<WordLine>& lines, std::string& error) {
        for (const WordLine& line : lines) {
            std::string why;
            if (!readLine(line, why)) {
                error = placeOf(path_, line) + why;
                return false;
            }
        }
        if (side_ <= 0 || land_.kind.empty() || startRadius_ <= 0 || itemRadius_ <= 0 || patrolRadius_ <= 0 ||
            soil_.empty() || sky_.empty() || band_.empty() || below_.empty() || haze_.empty()) {
            error = path_ + ": a recipe needs world, land, sky, band, haze, soil, below, starts, items and patrol";
            return false;
        }
        return true;
    }

    bool expand(int mapNumber, const std::string& skirmish, StageSourceTexts& out, std::string& error) {
        makePoints();
        dropCrowdedScatter();
        if (!checkClearance(error)) return false;
        out.ground = groundText();
        out.objects = objectsText();
        SkirmishRowSource row;
        const bool isSkirmish = mapNumber >= 0 && mapNumber < 15 && skirmishRowOf(skirmish, mapNumber, row);
        out.points = pointsText(isSkirmish ? row.gameType : 0);
        if (isSkirmish) return missionText(mapNumber, row, out, error);
        out.actors = "";
        out.mission = patrolText();
        return true;
    }

private:
    float half() const { return float(side_) * cell_ / 2; }
    // A raider setting of the recipe, or what the stage gives without one.
    float setting(const char* key, float otherwise) const {
        const auto found = raiderSettings_.find(key);
        return found == raiderSettings_.end() ? otherwise : found->second;
    }
    // The ground's height under (x, z), as the layer's cells give it.
    float groundAt(float x, float z) const {
        const float fi = std::clamp((x + half()) / cell_, 0.0f, float(side_)),
                    fj = std::clamp((z + half()) / cell_, 0.0f, float(side_));
        const int i = std::min(int(fi), side_ - 1), j = std::min(int(fj), side_ - 1);
        const float fx = fi - float(i), fz = fj - float(j);
        auto level = [&](int a, int b) {
            return std::round(landLevelAt(land_, float(a) / float(side_), float(b) / float(side_)));
        };
        const float top = level(i, j) + (level(i + 1, j) - level(i, j)) * fx;
        const float bottom = level(i, j + 1) + (level(i + 1, j + 1) - level(i, j + 1)) * fx;
        return (top + (bottom - top) * fz) * scale_;
    }
    // The lowest ground under an object's footprint, so that it never floats.
    float baseOf(const Placed& p) const {
        const float r = std::min(footprintOf(p.model), 1500.0f);
        float y = groundAt(p.x, p.z);
        for (int k = 0; k < 4; ++k) y = std::min(y, groundAt(p.x + (k & 1 ? r : -r), p.z + (k & 2 ? r : -r)));
        return y;
    }

    bool objectOptions(const WordLine& line, size_t first, Placed& p, std::string& why) {
        std::string rest;
        for (size_t i = first; i < line.words.size(); ++i) {
            const std::string& w = line.words[i];
            if ((w == "yaw" || w == "lift" || w == "phase") && i + 1 < line.words.size()) {
                float v = 0;
                if (!wordFloat(line, i + 1, v, why)) return false;
                if (w == "yaw") p.yaw = v;
                if (w == "lift") p.lift = v;
                if (w == "phase") phase_ = v;
                ++i;
            } else {
                rest += " " + w;
            }
        }
        p.options = rest;
        return true;
    }

    bool readLine(const WordLine& line, std::string& why) {
        const std::string& w = line.words[0];
        const auto rest = [&](size_t from) {
            std::string s;
            for (size_t i = from; i < line.words.size(); ++i) s += (s.empty() ? "" : " ") + line.words[i];
            return s;
        };
        if (w == "world") {
            if (line.words.size() != 4 && line.words.size() != 5) return why = "expected: world SIDE CELL SCALE [drop]", false;
            if (!wordInt(line, 1, side_, why) || !wordFloat(line, 2, cell_, why) || !wordFloat(line, 3, scale_, why))
                return false;
            skirt_ = line.words.size() == 4;
            if (!skirt_ && line.words[4] != "drop") return why = "expected 'drop'", false;
            if (side_ < 8 || side_ > 128 || cell_ < 200) return why = "a world of 8 to 128 cells of 200 units or more", false;
            return true;
        }
        if (w == "land") {
            if (!hasWords(line, 8, why) || !wordInt(line, 2, land_.low, why) || !wordInt(line, 3, land_.high, why) ||
                !wordFloat(line, 4, land_.a, why) || !wordFloat(line, 5, land_.b, why) ||
                !wordInt(line, 6, land_.seed, why) || !wordInt(line, 7, land_.rough, why))
                return false;
            land_.kind = line.words[1];
            return checkLandForm(land_, why);
        }
        if (w == "view") return hasWords(line, 2, why) && wordFloat(line, 1, view_, why);
        if (w == "music") return hasWords(line, 2, why) && wordInt(line, 1, music_, why);
        if (w == "sky") return hasWords(line, 7, why) && (sky_ = rest(1), true);
        if (w == "clouds") return hasWords(line, 8, why) && (clouds_ = rest(1), true);
        if (w == "band") return hasWords(line, 9, why) && (band_ = rest(1), true);
        if (w == "haze") return hasWords(line, 6, why) && (haze_ = rest(1), true);
        if (w == "sun") return hasWords(line, 7, why) && (sun_ = rest(1), true);
        if (w == "ambient") return hasWords(line, 4, why) && (ambient_ = rest(1), true);
        if (w == "soil") return hasWords(line, 9, why) && (soil_ = rest(1), true);
        if (w == "below") {
            if (line.words.size() != 9 && !(line.words.size() == 10 && line.words[9] == "still"))
                return why = "expected: below PATTERN R G B R G B SCALE [still]", false;
            belowStill_ = line.words.size() == 10;
            below_ = line.words[1];
            for (size_t i = 2; i < 9; ++i) below_ += " " + line.words[i];
            return true;
        }
        if (w == "starts" || w == "items" || w == "patrol") {
            float& radius = w == "starts" ? startRadius_ : w == "items" ? itemRadius_ : patrolRadius_;
            float& across = w == "starts" ? startAcross_ : w == "items" ? itemAcross_ : patrolAcross_;
            if (line.words.size() != 2 && line.words.size() != 3) return why = "expected: " + w + " RADIUS [ACROSS]", false;
            if (!wordFloat(line, 1, radius, why) || (line.words.size() == 3 && !wordFloat(line, 2, across, why)))
                return false;
            if (line.words.size() == 2) across = radius;
            return radius > 0 && across > 0 ? true : (why = "radii above 0", false);
        }
        if (w == "raiders") {
            static const char* const keys[] = {"level", "armor", "shield", "speed", "turn", "range", "aim",
                                               "pause", "burst", "keep",   "wave",  "every"};
            if (line.words.size() < 3 || line.words.size() % 2 == 0) return why = "expected: raiders KEY VALUE ...", false;
            for (size_t i = 1; i + 1 < line.words.size(); i += 2) {
                if (std::find(std::begin(keys), std::end(keys), line.words[i]) == std::end(keys))
                    return why = "unknown raider setting '" + line.words[i] + "'", false;
                float v = 0;
                if (!wordFloat(line, i + 1, v, why)) return false;
                if (v < 0) return why = "raider settings of 0 or more", false;
                raiderSettings_[line.words[i]] = v;
            }
            return true;
        }
        if (w == "object") {
            Placed p;
            if (line.words.size() < 4 || !wordFloat(line, 2, p.x, why) || !wordFloat(line, 3, p.z, why))
                return why.empty() ? (why = "expected: object MODEL X Z [options]", false) : false;
            p.model = line.words[1];
            if (!objectOptions(line, 4, p, why)) return false;
            objects_.push_back(p);
            return true;
        }
        if (w == "ring") {
            Placed p;
            float radius = 0;
            int count = 0;
            phase_ = 0;
            if (line.words.size() < 4 || !wordFloat(line, 2, radius, why) || !wordInt(line, 3, count, why))
                return why.empty() ? (why = "expected: ring MODEL RADIUS COUNT [options]", false) : false;
            p.model = line.words[1];
            if (!objectOptions(line, 4, p, why)) return false;
            const float turn = p.yaw;
            for (int k = 0; k < count; ++k) {
                const float a = (phase_ + 360.0f * float(k) / float(count)) * kPi / 180.0f;
                Placed q = p;
                q.x = radius * std::sin(a);
                q.z = radius * std::cos(a);
                q.yaw = std::fmod(yawToMiddle(q.x, q.z) + turn, 360.0f);
                objects_.push_back(q);
            }
            return true;
        }
        if (w == "row" || w == "grid") {
            Placed p;
            float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
            int nx = 0, nz = 1;
            const bool grid = w == "grid";
            const size_t first = grid ? 8 : 7;
            if (line.words.size() < first || !wordFloat(line, 2, x0, why) || !wordFloat(line, 3, z0, why) ||
                !wordFloat(line, 4, x1, why) || !wordFloat(line, 5, z1, why) || !wordInt(line, 6, nx, why) ||
                (grid && !wordInt(line, 7, nz, why)))
                return why.empty() ? (why = grid ? "expected: grid MODEL X0 Z0 X1 Z1 NX NZ [options]"
                                                 : "expected: row MODEL X0 Z0 X1 Z1 COUNT [options]",
                                      false)
                                   : false;
            if (nx < 1 || nz < 1) return why = "counts of one or more", false;
            p.model = line.words[1];
            if (!objectOptions(line, first, p, why)) return false;
            for (int b = 0; b < nz; ++b)
                for (int a = 0; a < nx; ++a) {
                    Placed q = p;
                    const float fa = nx > 1 ? float(a) / float(nx - 1) : 0.5f;
                    const float fb = nz > 1 ? float(b) / float(nz - 1) : 0.5f;
                    q.x = x0 + (x1 - x0) * fa;
                    q.z = grid ? z0 + (z1 - z0) * fb : z0 + (z1 - z0) * fa;
                    if (grid) scattered_.push_back(objects_.size());
                    objects_.push_back(q);
                }
            return true;
        }
        if (w == "scatter") {
            Placed p;
            int count = 0, seed = 0;
            float rmin = 0, rmax = 0;
            if (line.words.size() < 6 || !wordInt(line, 2, count, why) || !wordFloat(line, 3, rmin, why) ||
                !wordFloat(line, 4, rmax, why) || !wordInt(line, 5, seed, why))
                return why.empty() ? (why = "expected: scatter MODEL COUNT RMIN RMAX SEED [options]", false) : false;
            p.model = line.words[1];
            if (!objectOptions(line, 6, p, why)) return false;
            uint32_t s = uint32_t(seed) * 2654435761u + 1;
            for (int k = 0; k < count; ++k) {
                Placed q = p;
                const float a = unitRandom(s) * 2 * kPi, r = rmin + (rmax - rmin) * std::sqrt(unitRandom(s));
                q.x = r * std::sin(a);
                q.z = r * std::cos(a);
                q.yaw = unitRandom(s) * 360.0f;
                scattered_.push_back(objects_.size());
                objects_.push_back(q);
            }
            return true;
        }
        why = "unknown word '" + w + "'";
        return false;
    }

    void makePoints() {
        for (int k = 0; k < 16; ++k) {
            const float a = (11.25f + 22.5f * float(k)) * kPi / 180.0f;
            Point2 p{startAcross_ * std::sin(a), startRadius_ * std::cos(a), 0};
            p.yaw = yawToMiddle(p.x, p.z);
            netStarts_.push_back(p);
        }
        start_ = {0, -startRadius_, 0};
        for (int k = 0; k < 12; ++k) {
            const float a = (15.0f + 30.0f * float(k)) * kPi / 180.0f;
            items_.push_back({itemAcross_ * std::sin(a), itemRadius_ * std::cos(a), 0});
        }
        for (int k = 0; k < 8; ++k) {
            const float a = (22.5f + 45.0f * float(k)) * kPi / 180.0f;
            patrol_.push_back({patrolAcross_ * std::sin(a), patrolRadius_ * std::cos(a), 0});
        }
    }

    std::vector<Point2> keptClear() const {
        std::vector<Point2> all = netStarts_;
        all.push_back(start_);
        all.insert(all.end(), items_.begin(), items_.end());
        all.insert(all.end(), patrol_.begin(), patrol_.end());
        // The blue computer players come beside the single-player start.
        all.push_back({start_.x - 2000, start_.z + 1000, 0});
        all.push_back({start_.x + 2000, start_.z + 1000, 0});
        all.push_back({start_.x, start_.z + 2500, 0});
        return all;
    }

    void dropCrowdedScatter() {
        const std::vector<Point2> clear = keptClear();
        std::vector<bool> dropped(objects_.size(), false);
        for (size_t index : scattered_) {
            const Placed& p = objects_[index];
            const float room = footprintOf(p.model) + kStartClearance;
            bool crowded = std::fabs(p.x) > half() - room || std::fabs(p.z) > half() - room;
            for (const Point2& c : clear) crowded = crowded || std::hypot(p.x - c.x, p.z - c.z) < room;
            for (size_t o = 0; o < objects_.size() && !crowded; ++o)
                if (o != index && !dropped[o] && (o < index || std::find(scattered_.begin(), scattered_.end(), o) == scattered_.end()))
                    crowded = std::hypot(p.x - objects_[o].x, p.z - objects_[o].z) <
                              footprintOf(p.model) + footprintOf(objects_[o].model) + 600.0f;
            dropped[index] = crowded;
        }
        std::vector<Placed> kept;
        for (size_t i = 0; i < objects_.size(); ++i)
            if (!dropped[i]) kept.push_back(objects_[i]);
        objects_ = kept;
    }

    bool checkClearance(std::string& error) const {
        for (const Point2& c : keptClear()) {
            if (std::fabs(c.x) > half() - 1500 || std::fabs(c.z) > half() - 1500) {
                error = path_ + ": a start, item or route point at " + fmt(c.x) + " " + fmt(c.z) + " lies at the world's edge";
                return false;
            }
            for (const Placed& p : objects_) {
                if (p.lift > 0 || footprintOf(p.model) <= 0) continue;
                if (std::hypot(p.x - c.x, p.z - c.z) < footprintOf(p.model) + kStartClearance) {
                    error = path_ + ": the " + p.model + " at " + fmt(p.x) + " " + fmt(p.z) +
                            " stands on the start, item or route point at " + fmt(c.x) + " " + fmt(c.z);
                    return false;
                }
            }
        }
        return true;
    }

    std::string groundText() const {
        std::ostringstream g;
        const float h = half();
        float top = 0;
        for (int j = 0; j <= side_; ++j)
            for (int i = 0; i <= side_; ++i)
                top = std::max(top, landLevelAt(land_, float(i) / float(side_), float(j) / float(side_)) * scale_);
        std::istringstream hz(haze_);
        std::string hr, hg, hb, hs, he;
        hz >> hr >> hg >> hb >> hs >> he;
        std::istringstream sk(sky_);
        std::string zr, zg, zb, orr, og, ob;
        sk >> zr >> zg >> zb >> orr >> og >> ob;
        const std::string zenith = zr + " " + zg + " " + zb, horizon = orr + " " + og + " " + ob;
        g << "folder Stage\\" << name_ << "\n";
        g << "viewRange " << fmt(view_) << "\nmusic " << music_ << "\n";
        g << "clear " << hr << " " << hg << " " << hb << "\n";
        g << "fog " << hr << " " << hg << " " << hb << " 0.00002 " << hs << " " << he << "\n";
        g << "background box 1 sky " << (clouds_.empty() ? 0 : 1) << " side 2 floor " << (belowStill_ ? 1 : 2) << "\n";
        g << "area " << fmt(-h) << " -4000 " << fmt(-h) << " " << fmt(h) << " " << fmt(std::max(26000.0f, top + 20000.0f))
          << " " << fmt(h) << "\n";
        // Without ambient light the sides of objects turned from the sun are black.
        g << "light ambient " << (ambient_.empty() ? "70 70 70" : ambient_) << "\n";
        g << "light directional " << (sun_.empty() ? "255 250 240 0.3 -1 0.4" : sun_) << "\n";
        g << "layer floor " << fmt(-h) << " 0 " << fmt(-h) << " " << side_ << " " << side_ << " " << fmt(cell_) << " "
          << scale_ << " " << fmt(cell_ * 4) << (skirt_ ? " skirt" : "") << "\n";
        g << "heights form " << land_.kind << " " << land_.low << " " << land_.high << " " << land_.a << " " << land_.b
          << " " << land_.seed << " " << land_.rough << "\n";
        g << "texture SphereCeiling 128 128 gradient " << zenith << " " << zenith << " 1\n";
        for (const char* face : {"East", "South", "West", "North"})
            g << "texture Sphere" << face << " 128 128 gradient " << zenith << " " << horizon << " 1\n";
        if (!clouds_.empty()) g << "texture SkyOuterLayer 256 256 clouds " << clouds_ << "\n";
        for (int i = 1; i <= 6; ++i) g << "texture SideLayer" << i << " 256 64 " << band_ << "\n";
        g << "frames FloorAni 128 128 " << below_ << "\n";
        g << "texture Ground0Map 256 256 " << soil_ << "\n";
        g << "clan " << soil_ << "\n";
        return g.str();
    }

    std::string objectsText() const {
        std::ostringstream o;
        for (const Placed& p : objects_)
            o << "object " << p.model << " " << fmt(p.x) << " " << fmt(baseOf(p) + p.lift) << " " << fmt(p.z) << " yaw "
              << fmt(p.yaw) << p.options << "\n";
        return o.str();
    }

    // gameType: a skirmish stage's type, whose forced weapon finds its cells all round the ring.
    std::string pointsText(int gameType) const {
        std::ostringstream o;
        o << "start " << fmt(start_.x) << " " << fmt(groundAt(start_.x, start_.z) + kMechLift) << " " << fmt(start_.z)
          << " 0 0\n";
        for (const Point2& p : netStarts_)
            o << "netstart " << fmt(p.x) << " " << fmt(groundAt(p.x, p.z) + kMechLift) << " " << fmt(p.z) << " 0 "
              << fmt(p.yaw) << "\n";
        // Supply of every kind round the ring: ammunition, repairs, shields and power-ups.
        static const int kinds[12] = {0, 10, 1, 11, 2, 12, 3, 13, 4, 16, 5, 20};
        // The cells of the one weapon that sudden death and the shotgun, ion-cannon and rocket
        // arenas give everyone (30MM, 60MM, E-PACK, MISSILE) take every place of the others.
        static const int arenaCells[12] = {-1, -1, 1, 1, 2, 2, 3, 3, 4, 4, -1, -1};
        const int cells = gameType >= 0 && gameType < 12 ? arenaCells[gameType] : -1;
        for (size_t k = 0; k < items_.size(); ++k)
            o << "item " << (cells >= 0 && kinds[k % 12] < 10 ? cells : kinds[k % 12]) << " " << fmt(items_[k].x) << " "
              << fmt(groundAt(items_[k].x, items_[k].z) + kItemLift) << " " << fmt(items_[k].z) << "\n";
        return o.str();
    }

    // The route round the middle; a computer player at its last point goes round again.
    std::string patrolText() const {
        std::ostringstream m;
        m << "trigger @patrol\n";
        for (size_t k = 0; k < patrol_.size(); ++k) {
            m << "  point " << fmt(patrol_[k].x) << " " << fmt(groundAt(patrol_[k].x, patrol_[k].z) + kMechLift) << " "
              << fmt(patrol_[k].z) << "\n";
            if (k + 1 == patrol_.size()) m << "    follow @patrol 0\n";
        }
        return m.str();
    }

    bool missionText(int stage, const SkirmishRowSource& row, StageSourceTexts& out, std::string& error) const {
        // Each raider comes once: a stage needs one for every frag its limit asks.
        const int raiders = int(row.red.size());
        if (raiders < std::max(1, row.fragLimit) || int(row.blue.size()) + raiders > kComputerSlots) {
            error = path_ + ": skirmish stage " + std::to_string(stage) + " has " + std::to_string(raiders) +
                    " raiders for a frag limit of " + std::to_string(row.fragLimit) + " and " +
                    std::to_string(row.blue.size()) + " wingmen; it needs a raider for every frag, and the ranking " +
                    "has room for " + std::to_string(kComputerSlots) + " computer players";
            return false;
        }
        const int tier = stage / 4;
        RaiderSkill skill = raiderSkillFor(setting("level", float(stage) / 14.0f), row.gameType);
        skill.armor = int(setting("armor", float(skill.armor)));
        skill.shield = int(setting("shield", float(skill.shield)));
        skill.speed = setting("speed", skill.speed);
        skill.turn = setting("turn", skill.turn);
        skill.range = setting("range", skill.range);
        skill.aim = setting("aim", skill.aim);
        skill.pause = setting("pause", skill.pause);
        skill.burst = setting("burst", skill.burst);
        skill.keep = setting("keep", skill.keep);
        int first = 0, second = -1;
        weaponsFor(row.gameType, tier, first, second);
        const int part = 3 + std::min(stage / 3, 4);
        std::ostringstream a, m;
        struct Comer {
            std::string label;
            int wave;
        };
        std::vector<Comer> comers;
        int slot = 0;
        // The wingmen fight alike on every stage, so that only the raiders make a stage harder.
        const RaiderSkill wing = raiderSkillFor(kWingmanLevel, row.gameType);
        const RaiderSkill raider = skill;
        const auto addActor = [&](const std::string& name, int character, int team, float x, float z) {
            const RaiderSkill& skill = team == 0 ? wing : raider;
            ++slot;
            a << "actor " << slot << " \"" << name << "\" character " << character << " team " << team << " parts "
              << part << " " << part << " " << part << " " << part << " " << part << " items " << first << " -1 -1 -1 "
              << second << " -1\n";
            a << "spawn @s" << slot << " " << slot << " " << fmt(x) << " " << fmt(groundAt(x, z) + kMechLift) << " "
              << fmt(z) << " 0 " << fmt(yawToMiddle(x, z)) << " armor " << skill.armor << " shield " << skill.shield
              << " speed " << skill.speed << " turn " << skill.turn << " range " << skill.range << " aim " << skill.aim
              << " burstPause " << skill.pause << " burstLength " << skill.burst << " keep " << skill.keep << " strafe "
              << skill.strafe << " kind " << skill.kind
              << "\n";
        };
        const float bx[3] = {-2000, 2000, 0}, bz[3] = {1000, 1000, 2500};
        for (size_t b = 0; b < row.blue.size(); ++b) {
            addActor("Wingman " + std::to_string(b + 1), row.blue[b], 0, start_.x + bx[b % 3], start_.z + bz[b % 3]);
            comers.push_back({"@s" + std::to_string(slot), 0});
        }
        // The raiders come from the starts of the far half in the row's order, two a wave unless
        // the recipe says otherwise.
        const int perWave = std::max(1, int(setting("wave", 2.0f)));
        const int waveSeconds = std::max(1, int(setting("every", float(kWaveSeconds))));
        for (int r = 0; r < raiders; ++r) {
            const Point2& at = netStarts_[size_t((r * 3) % 8)];  // starts 0 to 7 lie north of the middle
            addActor("Raider " + std::to_string(r + 1), row.red[size_t(r)], 1, at.x, at.z);
            comers.push_back({"@s" + std::to_string(slot), 1 + r / perWave});
        }
        const int waves = (raiders + perWave - 1) / perWave;
        const float far = half() + 40000.0f;  // timing triggers lie where no route leads
        for (int w = 0; w <= waves; ++w) {
            bool any = false;
            for (const Comer& c : comers) any = any || c.wave == w;
            if (!any) continue;
            m << "trigger @wave" << w << (w <= 1 ? " enabled" : "") << " time "
              << (w == 0 ? 1 : 3 + waveSeconds * (w - 1)) << "\n  point 0 0 " << fmt(far) << "\n";
            size_t k = 0;
            for (const Comer& c : comers)
                if (c.wave == w) m << "    spawn " << c.label << "\n    path " << c.label << " @patrol " << (k++ * 3) % 8 << "\n";
            if (w >= 1 && w < waves) m << "    enable @wave" << w + 1 << "\n";
        }
        m << patrolText();
        out.actors = a.str();
        out.mission = m.str();
        return true;
    }

    std::string path_, name_;
    int side_ = 0, music_ = 0;
    float cell_ = 0, scale_ = 1, view_ = 60000;
    bool skirt_ = true, belowStill_ = false;
    float phase_ = 0;
    LandForm land_;
    std::string sky_, clouds_, band_, haze_, sun_, ambient_, soil_, below_;
    float startRadius_ = 0, itemRadius_ = 0, patrolRadius_ = 0;  // along z
    float startAcross_ = 0, itemAcross_ = 0, patrolAcross_ = 0;  // along x
    std::vector<Placed> objects_;
    std::vector<size_t> scattered_;
    std::vector<Point2> netStarts_, items_, patrol_;
    Point2 start_;
    std::map<std::string, float> raiderSettings_;
};

}  // namespace

bool expandStageRecipe(const std::string& path, const std::string& stageName, int mapNumber,
                       const std::string& skirmishText, StageSourceTexts& out, std::string& error) {
    std::vector<WordLine> lines;
    if (!readWordLines(path, lines, error)) return false;
    Recipe recipe(path, stageName);
    return recipe.read(lines, error) && recipe.expand(mapNumber, skirmishText, out, error);
}

}  // namespace qorvdata
