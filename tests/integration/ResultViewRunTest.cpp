#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/GameMenu.h"
#include "engine/Matrix4.h"
#include "engine/Shape.h"
#include "engine/ViewVolume.h"
#include "platform/window/FrameCapture.h"
#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PngFrame.h"
#include "world/Console.h"

// Skirmish stages played to their end in the real game, the pilot standing where it entered:
// through the whole result view the mech it shows is in sight, at the middle of the screen, and
// no other mech or object stands in front of it or fills the view.
namespace {
constexpr int kEnter = 28, kO = 24, kDown = 208;

std::string tap(int code, int from = 1) {
    return std::to_string(from) + " key " + std::to_string(code) + " down\n" + std::to_string(from + 2) + " key " +
           std::to_string(code) + " up\n";
}
// A new pilot named Ace, made and started from the title.
const std::string kNewPilot = tap(kEnter, 50) + "115 text Ace\n" + tap(kEnter, 125) + tap(kO, 195) + tap(23, 210);

bool battleRunning() { return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3; }

// Where the segment a->b crosses a triangle, 0 to 1 along it.
bool segmentCrossesTriangle(const Vector3& a, const Vector3& b, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    const Vector3 d = b - a, e1 = p1 - p0, e2 = p2 - p0;
    const Vector3 h = crossProduct(d, e2);
    const float det = dotProduct(e1, h);
    if (std::fabs(det) < 1e-9f) return false;
    const Vector3 s = a - p0;
    const float u = dotProduct(s, h) / det;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = crossProduct(s, e1);
    const float v = dotProduct(d, q) / det;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = dotProduct(e2, q) / det;
    return t >= 0.0f && t <= 1.0f;
}

// Whether the segment crosses a drawn triangle of the shape under the matrix.
bool segmentCrossesShape(const Shape& shape, const Matrix4& m, const Vector3& a, const Vector3& b) {
    for (int k = 0; k < shape.partCount; ++k) {
        const ShapePart& part = shape.part(k);
        const Vector3* at = part.positions();
        auto crosses = [&](int i, int j, int l) {
            const int n = part.vertexCount;
            return i >= 0 && j >= 0 && l >= 0 && i < n && j < n && l < n &&
                   segmentCrossesTriangle(a, b, transformPointBy(m, at[i]), transformPointBy(m, at[j]),
                                          transformPointBy(m, at[l]));
        };
        const PrimitiveGroup* groups = part.groups();
        for (int g = 0; g < part.groupCount; ++g) {
            const int32_t* idx = groups[g].indices();
            const int n = groups[g].indexCount;
            if (groups[g].kind == PRIMITIVE_TRIANGLES) {
                for (int i = 0; i + 2 < n; i += 3)
                    if (crosses(idx[i], idx[i + 1], idx[i + 2])) return true;
            } else {
                const bool fan = groups[g].kind == PRIMITIVE_TRIANGLE_FAN;
                for (int i = 2; i < n; ++i)
                    if (crosses(fan ? idx[0] : idx[i - 2], idx[i - 1], idx[i])) return true;
            }
        }
    }
    return false;
}

bool mechCrosses(const Actor& a, const Vector3& from, const Vector3& to) {
    for (const Unit& unit : a.units)
        for (int p = 0; p < unit.partCount; ++p)
            if (unit.parts[p].shape && segmentCrossesShape(*unit.parts[p].shape, unit.parts[p].matrix, from, to)) return true;
    return false;
}

// What stands on the line from the eye to a point: another living mech or a drawn object.
std::string inTheWay(const Stage& s, int subject, const Vector3& eye, const Vector3& to) {
    for (int i = 0; i < s.actorPool.count; ++i)
        if (i != subject && s.actorPool.isUsed(i) && s.actorPool[i].isAlive() && mechCrosses(s.actorPool[i], eye, to))
            return "mech " + std::to_string(i);
    for (int i = 0; i < s.objectCount; ++i) {
        const ObjectInstance& o = s.objectPool[i];
        if (o.isShown && o.shape && !(o.flags & OBJECT_INVISIBLE) && segmentCrossesShape(*o.shape, o.currentMatrix, eye, to))
            return std::string("object ") + s.objectTypeName[o.type];
    }
    return "";
}

// The share of the screen inside the box of the mech's parts as the camera sees them, each
// part's box cut at the lens.
float screenShareOf(const Stage& s, const Actor& a) {
    constexpr float kLens = 1.0f;  // clip w where a box is cut
    float lo[2] = {1.0f, 1.0f}, hi[2] = {-1.0f, -1.0f};
    auto add = [&](const ClipPosition& c) {
        for (int k = 0; k < 2; ++k) {
            const float v = std::clamp((k == 0 ? c.x : c.y) / c.w, -1.0f, 1.0f);
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    };
    for (const Unit& unit : a.units)
        for (int p = 0; p < unit.partCount; ++p) {
            const Shape* shape = unit.parts[p].shape;
            if (!shape) continue;
            ClipPosition corner[8];
            for (int i = 0; i < 8; ++i) {
                const Vector3 local{i & 1 ? shape->boxMax.x : shape->boxMin.x, i & 2 ? shape->boxMax.y : shape->boxMin.y,
                                    i & 4 ? shape->boxMax.z : shape->boxMin.z};
                corner[i] = getClipPositionBy(s.cameraCombinedMatrix, transformPointBy(unit.parts[p].matrix, local));
                if (corner[i].w > kLens) add(corner[i]);
            }
            // Where an edge passes the lens, its point at the lens.
            for (int i = 0; i < 8; ++i)
                for (int bit = 1; bit < 8; bit <<= 1) {
                    const int j = i | bit;
                    if (j == i || (corner[i].w > kLens) == (corner[j].w > kLens)) continue;
                    const ClipPosition& u = corner[i];
                    const ClipPosition& v = corner[j];
                    const float t = (kLens - u.w) / (v.w - u.w);
                    add({u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t, u.z + (v.z - u.z) * t, kLens});
                }
        }
    if (hi[0] < lo[0] || hi[1] < lo[1]) return 0.0f;
    return (hi[0] - lo[0]) * (hi[1] - lo[1]) / 4.0f;
}

// The living mech at the middle of the view, on the line the camera looks along; -1 for none.
int subjectOf(const Stage& s, const Vector3& eye, const Vector3& direction) {
    Vector3 ahead = direction;
    ahead.normalize();
    for (int i = 0; i < s.actorPool.count; ++i) {
        if (!s.actorPool.isUsed(i) || !s.actorPool[i].isAlive()) continue;
        const Vector3 v = s.actorPool[i].current.position - eye;
        const float along = dotProduct(v, ahead);
        if (along > 0.0f && (v - ahead * along).length() < 5.0f) return i;
    }
    return -1;
}

// What is wrong with the result view of this pass; empty when it shows its mech.
std::string faultOfTheView(const Console& c) {
    const Stage& s = c.stage;
    const Vector3 eye = s.cameraEye;
    const int subject = subjectOf(s, eye, s.cameraDirection);
    if (subject < 0) return "";
    const Actor& shown = s.actorPool[subject];
    char text[160];
    const std::string centre = inTheWay(s, subject, eye, shown.current.position);
    if (!centre.empty()) {
        std::snprintf(text, sizeof text, "the middle of mech %d hidden by %s", subject, centre.c_str());
        return text;
    }
    int parts = 0, hidden = 0;
    for (const Unit& unit : shown.units)
        for (int p = 0; p < unit.partCount; ++p, ++parts) hidden += !inTheWay(s, subject, eye, unit.parts[p].worldCentre).empty();
    if (hidden * 4 > parts) {
        std::snprintf(text, sizeof text, "%d of the %d parts of mech %d hidden", hidden, parts, subject);
        return text;
    }
    for (int i = 0; i < s.actorPool.count; ++i) {
        if (i == subject || !s.actorPool.isUsed(i) || !s.actorPool[i].isAlive()) continue;
        const float share = screenShareOf(s, s.actorPool[i]);
        if (share >= 0.25f) {
            std::snprintf(text, sizeof text, "mech %d fills %.0f %% of the view of mech %d", i, share * 100.0f, subject);
            return text;
        }
    }
    return "";
}

void keepFrame(const GameHarness& game, const std::string& name) {
    std::vector<uint8_t> rgb;
    for (uint16_t p : game.frame()) {
        rgb.push_back(static_cast<uint8_t>((p >> 11) * 255 / 31));
        rgb.push_back(static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63));
        rgb.push_back(static_cast<uint8_t>((p & 31) * 255 / 31));
    }
    const std::string file = game.folder() + "/" + name;
    if (rgb.size() == 640u * 480u * 3u && platform::writePng(file, rgb.data(), 640, 480)) keepForInspection(file, name);
}
}  // namespace

// One run of the game plays the stages in turn, each lost (its retry page answered NO) before
// the stage select hands over the next. The pilot enters a stage at a pass of its own, so the
// stages end in battles of their own; frag limit 2 ends most of them with a kill (the killer
// view first, the result view after), a time limit of a minute or two the others.
TEST(ResultViewRun, TheResultViewShowsItsMechUncoveredAtEveryStageEnd) {
    struct Row {
        int stage;
        int fragLimit, timeLimit;
        int enterAt;  // pass of the first click after the battle runs
    } rows[] = {
        {2, 4, 1, 20},  // Harbor: containers and crates, raiders about the leader
        {3, 2, 2, 60},  // Foundry: a wingman beside the player, crates
        {9, 2, 2, 1},   // Crater: rocks, two wingmen
        {11, 2, 2, 1},  // Tundra: ridges, two wingmen
    };
    GameHarness game(0.0625);
    ASSERT_TRUE(game.setInputScript(kNewPilot));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 600)) << "screen " << screenState;
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage));
        GameSettings settings = GameHarness::skirmishStage(r.stage);
        settings.fragLimit = r.fragLimit;
        settings.timeLimit = r.timeLimit;
        game.handOver(settings, 3);
        ASSERT_TRUE(game.runUntil(battleRunning, 3000));
        // Fire opens the menu on START and fire again starts (the team page's too); after a
        // loss fire enters again.
        std::string clicks;
        for (int pass = r.enterAt; pass < 3000; pass += 15)
            clicks += std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n";
        ASSERT_TRUE(game.setInputScript(clicks));
        Console& c = *console;
        ASSERT_TRUE(game.runUntil([&] { return c.resultPhase == 1; }, 60 * 16 * r.timeLimit + 600))
            << "mission " << c.stage.missionTime;
        ASSERT_TRUE(game.setInputScript(""));

        int passes = 0, shown = 0, faults = 0;
        std::string first;
        while (c.resultPhase == 1) {
            ASSERT_TRUE(game.pass());
            if (c.resultPhase != 1) break;
            ++passes;
            if (subjectOf(c.stage, c.stage.cameraEye, c.stage.cameraDirection) >= 0) ++shown;
            const std::string fault = faultOfTheView(c);
            if (!fault.empty() && faults++ == 0) {
                first = fault + " at " + std::to_string(c.resultTimer) + " s to go";
                keepFrame(game, "result-view-" + std::to_string(r.stage) + "-fault.png");
            }
            if (passes == 80) keepFrame(game, "result-view-" + std::to_string(r.stage) + ".png");
        }
        EXPECT_GT(passes, 150) << "the result view's ten seconds";
        EXPECT_GT(shown * 4, passes * 3) << "a mech at the middle of the view";
        EXPECT_EQ(faults, 0) << "first: " << first;

        ASSERT_TRUE(game.runUntil([&] { return c.menuOpen && c.menuPage == MENU_PAGE_RETRY && c.menuTimer > 0.5f; }, 400));
        ASSERT_TRUE(game.setInputScript(tap(kDown) + tap(kEnter, 10)));  // NO: back to the stage select
        ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_SKIRMISH && nextScreenState == SCREEN_SKIRMISH; }, 1000));
        ASSERT_TRUE(game.runUntil([&, from = game.passes()] { return game.passes() >= from + 100; }, 200));
    }
}

// A pilot that has not entered the first stage watches it: the spectator's camera follows the
// raiders in turn, in presets it picks by chance. Whenever the two-player view is on, its camera
// stands inside the area with nothing between it and the followed raider, never under the sand
// or behind a wall.
TEST(ResultViewRun, TheSpectatorsTwoPlayerViewStaysInsideTheArena) {
    GameHarness game(0.0625);
    ASSERT_TRUE(game.setInputScript(kNewPilot));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 600)) << "screen " << screenState;
    game.handOver(GameHarness::skirmishStage(0), 3);
    ASSERT_TRUE(game.runUntil(battleRunning, 3000));
    Console& c = *console;
    const Stage& s = c.stage;
    int twoPlayer = 0, faults = 0;
    std::string first;
    // The presets come by chance, drawn from the table the raiders draw from too: watched for
    // the stage's first 170 s at least, and on within its time limit until the two-player view
    // has stood long enough.
    for (int pass = 0; pass < 2700 || (twoPlayer <= 300 && pass < 4400); ++pass) {
        ASSERT_TRUE(game.pass());
        ASSERT_EQ(c.isLocalActorPlaced, 0);
        if (c.spectatorPreset != 1 || !s.actorPool.isUsed(c.followedPlayer)) continue;
        ++twoPlayer;
        const Vector3 eye = s.cameraEye;
        const Vector3 followed = s.actorPool[c.followedPlayer].current.position;
        Vector3 hit{};
        const bool inside = eye.x >= s.areaMin.x && eye.y >= s.areaMin.y && eye.z >= s.areaMin.z && eye.x <= s.areaMax.x &&
                            eye.y <= s.areaMax.y && eye.z <= s.areaMax.z;
        const bool clear = c.stage.getLineHitBy(followed, eye, hit) == nullptr;
        if ((!inside || !clear) && faults++ == 0) {
            char text[200];
            std::snprintf(text, sizeof text, "pass %d: raider %d at (%.0f %.0f %.0f), camera (%.0f %.0f %.0f)%s%s", pass,
                          c.followedPlayer, followed.x, followed.y, followed.z, eye.x, eye.y, eye.z,
                          inside ? "" : ", out of the area", clear ? "" : ", a wall between");
            first = text;
            keepFrame(game, "spectator-two-player-fault.png");
        }
    }
    EXPECT_GT(twoPlayer, 300) << "the two-player view came";
    EXPECT_EQ(faults, 0) << "first: " << first;
}
