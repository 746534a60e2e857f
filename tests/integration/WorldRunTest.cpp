// The world runner on the demo folder: the local mech on Dunes under its controls, frame by
// frame, with its log and the frames it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The local actor's line of one second of the log.
struct Second {
    int life = 0;
    double x = 0, y = 0, z = 0, yaw = 0;
};

std::vector<Second> localActorSeconds(const std::string& log) {
    std::vector<Second> seconds;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        Second s;
        if (std::sscanf(line.c_str(), "  actor 0: life %d at %lf %lf %lf yaw %lf", &s.life, &s.x, &s.y, &s.z, &s.yaw) ==
            5)
            seconds.push_back(s);
    }
    return seconds;
}

std::vector<std::string> framesIn(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A run of the world runner in a folder of its own with its frames captured.
class WorldRun : public ::testing::Test {
protected:
    int run(const std::string& stage, int frames, const std::string& controls, int captureEvery) {
        std::ofstream(dir.file("controls.txt")) << controls;
        fs::create_directories(capture);
        const std::vector<std::pair<std::string, std::string>> env = {
            {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"QORV_FRAME_TIME", "0.0166667"},
            {"QORV_CAPTURE", capture},
            {"QORV_CAPTURE_EVERY", std::to_string(captureEvery)},
            {"QORV_REGISTRY", dir.file("registry.ini")}};
        if (!program.start(binDir() + "/worldrun", {folder, stage, std::to_string(frames), dir.file("controls.txt")},
                           dir.path(), env))
            return -1;
        return program.wait(passesAfter(frames));
    }
    void SetUp() override { makeGameFolderCopy(folder, {}, {}); }

    TempDir dir;
    std::string folder = dir.file("game");
    std::string capture = dir.file("frames");
    ProgramRun program;
};

// Turn to the east, step right into the tower's row, walk and boost into its west wall, then
// climb along it.
TEST_F(WorldRun, TheMechWalksTurnsBoostsAndClimbsIntoTheTowerWall) {
    const std::string controls =
        "0 59 yaw=15\n"
        "60 224 right\n"
        "225 299 forward\n"
        "300 599 forward boost\n"
        "600 779 forward climb\n";
    ASSERT_EQ(run("Dunes", 780, controls, 30), 0) << program.errors() << program.output();
    const std::vector<Second> s = localActorSeconds(program.output());
    ASSERT_GE(s.size(), 13u) << program.output();
    for (const Second& second : s) EXPECT_EQ(second.life, 1);

    // Turned a quarter to the east in the first second, standing.
    EXPECT_DOUBLE_EQ(s[1].yaw, 900.0);
    EXPECT_DOUBLE_EQ(s[0].x, 0.0);
    // Stepped right (to +z) and then advanced east.
    EXPECT_GT(s[3].z, s[0].z + 4000.0);
    EXPECT_GT(s[7].x, s[5].x + 3000.0);
    // Stopped by the wall: x held one radius before the tower's face while forward is held.
    EXPECT_NEAR(s[8].x, 11100.0, 1.0);
    EXPECT_NEAR(s[9].x, 11100.0, 1.0);
    EXPECT_DOUBLE_EQ(s[8].y, s[9].y);
    // Climbing rises along it.
    EXPECT_GT(s[11].y, s[9].y + 2000.0);
    EXPECT_LT(s[11].x, 11101.0);

    const std::vector<std::string> frames = framesIn(capture);
    ASSERT_GE(frames.size(), 26u);  // the loading display's frames, then one in 30 of the play's
    Frame atTheWall;
    ASSERT_TRUE(readPng(frames[frames.size() - 1 - 6], atTheWall));  // about frame 600 of the play
    keepForInspection(frames[frames.size() - 1 - 6], "worldrun-dunes-at-the-tower.png");
    keepForInspection(frames.back(), "worldrun-dunes-climbing.png");
    // The tower's bricks fill the middle of the picture behind the mech.
    const int lit = atTheWall.count(300, 120, 340, 200, [](const unsigned char* p) { return p[0] > 90; });
    EXPECT_GT(lit, 41 * 81 / 2);
}

// The most projectiles live in each second of the log.
std::vector<int> projectilePeaks(const std::string& log) {
    std::vector<int> peaks;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int second = 0, live = 0, most = 0;
        if (std::sscanf(line.c_str(), "second %d: actors %*d of %*d, projectiles %d of %*d (at most %d)", &second, &live,
                        &most) == 3)
            peaks.push_back(most);
    }
    return peaks;
}

// Pixels below the sky that differ clearly between two frames of the same view.
int changedPixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 80; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    return n;
}

// Stepped in front of the tower and aiming a little up, the mech fires its homing missile, its
// rifle, its rocket pod and its laser in turn: each volley shows (the smoke trail, tracers and
// impacts, explosions, the beam ribbons), leaves scorch marks that fade, and the projectiles
// come and go in the log.
TEST_F(WorldRun, TheMechFiresItsWeaponsAtTheTower) {
    const std::string controls =
        "items 0 4 9 -1 13 -1\n"
        "0 59 yaw=15\n"
        "60 228 right\n"
        "225 290 forward\n"
        "291 375 forward boost\n"
        "421 470 pitch=-3\n"
        "450 450 weapon=4\n"
        "472 500 fire\n"
        "560 560 weapon=0\n"
        "640 700 fire\n"
        "760 760 weapon=2\n"
        "840 900 fire\n"
        "960 960 weapon=1\n"
        "1040 1100 fire\n";
    constexpr int kFrames = 1300;
    ASSERT_EQ(run("Dunes", kFrames, controls, 1), 0) << program.errors() << program.output();

    // Seconds 9, 11-12, 15-16 and 18-19 hold the volleys; between them and at the end none fly.
    const std::vector<int> peaks = projectilePeaks(program.output());
    ASSERT_GE(peaks.size(), 21u) << program.output();
    for (int second : {9, 11, 12, 15, 16, 18, 19}) EXPECT_GT(peaks[second - 1], 0) << "second " << second;
    for (int second : {8, 10, 13, 14, 17, 20, 21}) EXPECT_EQ(peaks[second - 1], 0) << "second " << second;
    EXPECT_NE(program.output().find("projectiles 0 of 0 (at most 0)"), std::string::npos);

    const std::vector<std::string> frames = framesIn(capture);
    ASSERT_GT(frames.size(), size_t(kFrames));
    const size_t first = frames.size() - kFrames;  // the play's frames come after the loading display's
    auto frameAt = [&](int f) {
        Frame out;
        EXPECT_TRUE(readPng(frames[first + f], out)) << f;
        return out;
    };
    // The mech stands still from frame 470: frame 471, before the first shot, is the view
    // without any effect.
    const Frame still = frameAt(471);
    auto most = [&](int from, int to) {
        int n = 0;
        for (int f = from; f <= to; f += 5) n = std::max(n, changedPixels(still, frameAt(f)));
        return n;
    };
    EXPECT_GT(most(475, 500), 1000) << "the homing missile's launch and smoke trail";
    EXPECT_GT(most(640, 700), 1000) << "the rifle's muzzle flashes, tracers and impacts";
    EXPECT_GT(most(860, 900), 20000) << "the rockets' explosions";
    EXPECT_GT(most(1040, 1100), 1000) << "the laser's beam and impacts";
    // The scorch marks darken the tower after the hits and are gone two seconds later.
    EXPECT_GT(changedPixels(still, frameAt(1140)), 100);
    EXPECT_LT(changedPixels(still, frameAt(1290)), 100);

    keepForInspection(frames[first + 495], "worldrun-dunes-smoke-trail.png");
    keepForInspection(frames[first + 652], "worldrun-dunes-rifle.png");
    keepForInspection(frames[first + 860], "worldrun-dunes-explosion.png");
    keepForInspection(frames[first + 1040], "worldrun-dunes-beam.png");
    keepForInspection(frames[first + 1140], "worldrun-dunes-scorch-marks.png");
}

// The frames in which an actor fired, and those in which it changed from one life state to
// another, from the log.
std::vector<int> firingFrames(const std::string& log, int actor) {
    std::vector<int> frames;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int who = 0, frame = 0;
        if (std::sscanf(line.c_str(), "actor %d fires in frame %d", &who, &frame) == 2 && who == actor)
            frames.push_back(frame);
    }
    return frames;
}

int lifeChangeFrame(const std::string& log, int actor, int from, int to) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int who = 0, a = 0, b = 0, frame = 0;
        if (std::sscanf(line.c_str(), "actor %d: life %d -> %d in frame %d", &who, &a, &b, &frame) == 4 &&
            who == actor && a == from && b == to)
            return frame;
    }
    return -1;
}

// The route points a computer player was heading for, in the order the log shows them.
std::vector<int> routePoints(const std::string& log, int actor) {
    std::vector<int> points;
    const std::string prefix = "  actor " + std::to_string(actor) + ": life 1 ";
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const size_t at = line.find(" route ");
        int route = -1, point = -1;
        if (at == std::string::npos || std::sscanf(line.c_str() + at, " route %d point %d", &route, &point) != 2 ||
            route < 0)
            continue;
        if (points.empty() || points.back() != point) points.push_back(point);
    }
    return points;
}

// Near-white pixels below the horizon, where the valley floor is dark: flashes, blasts and
// what they light.
int brightGroundPixels(const Frame& f) {
    int n = 0;
    for (int y = 250; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const unsigned char* p = f.at(x, y);
            n += p[0] + p[1] + p[2] > 600 ? 1 : 0;
        }
    return n;
}

// The mission's raider walks its route across the view, sees the local mech coming up the
// valley, turns on it and fires; the mech, having picked up the ammunition straight ahead,
// aims at it from its own cockpit and fires its homing missiles until it falls: wrecked, it
// is gone two seconds later, the frag is the local mech's with its notice in the status line,
// and the frames show the missiles' launches and the blast.
TEST_F(WorldRun, TheMissionRaiderFallsToTheHomingMissiles) {
    const std::string controls =
        "items 0 4 9 -1 13 -1\n"
        "0 1799 aim cockpit\n"
        "80 1200 forward\n"
        "450 450 weapon=4\n"
        "600 1799 fire\n";
    // The raider falls about frame 1000; the half minute leaves its wreck time to go and the
    // mech ten more seconds of fire in which no second frag may come.
    constexpr int kFrames = 1800, kEvery = 2;
    ASSERT_EQ(run("Dunes", kFrames, controls, kEvery), 0) << program.errors() << program.output();
    const std::string& log = program.output();

    EXPECT_NE(log.find("notice to actor 0: +40 30MM CELLS"), std::string::npos) << log;
    const std::vector<int> points = routePoints(log, 1);
    ASSERT_GE(points.size(), 2u) << log;
    EXPECT_EQ(points[0], 1) << "the raider passed its first point";
    EXPECT_EQ(points[1], 2) << "and its second";

    const int wrecked = lifeChangeFrame(log, 1, 1, 2);
    ASSERT_GT(wrecked, 0) << log;
    EXPECT_EQ(lifeChangeFrame(log, 1, 2, 3), wrecked + 120) << "two seconds as a wreck";
    const std::vector<int> raiderShots = firingFrames(log, 1);
    ASSERT_FALSE(raiderShots.empty()) << log;
    EXPECT_LT(raiderShots.front(), wrecked);
    const std::vector<int> ownShots = firingFrames(log, 0);
    ASSERT_FALSE(ownShots.empty()) << log;
    EXPECT_LT(ownShots.front(), wrecked);
    EXPECT_GE(ownShots.front(), 600);

    const size_t frag = log.find("status: +1 FRAG");
    ASSERT_NE(frag, std::string::npos) << log;
    const size_t next = log.find("  actor 0:", frag);
    ASSERT_NE(next, std::string::npos) << log;
    const std::string local = log.substr(next, log.find('\n', next) - next);
    EXPECT_EQ(local.rfind("  actor 0: life 1 ", 0), 0u) << local;
    EXPECT_NE(local.find(" frags 1 "), std::string::npos) << local;
    EXPECT_EQ(log.find(" frags 2 "), std::string::npos) << "one frag only";

    const std::vector<std::string> frames = framesIn(capture);
    ASSERT_GT(frames.size(), size_t(kFrames / kEvery));
    const size_t first = frames.size() - kFrames / kEvery;  // after the loading display's frames
    auto mostBright = [&](int from, int to) {
        int most = 0;
        for (int f = from; f <= to; f += kEvery) {
            Frame frame;
            EXPECT_TRUE(readPng(frames[first + f / kEvery], frame)) << f;
            most = std::max(most, brightGroundPixels(frame));
        }
        return most;
    };
    EXPECT_LT(mostBright(60, 480), 50) << "nothing bright on the valley floor before the fight";
    EXPECT_GT(mostBright(ownShots.front(), ownShots.front() + 40), 300) << "the first missile's launch";
    EXPECT_GT(mostBright(wrecked, wrecked + 30), 800) << "the blast of the wrecked raider";
    keepForInspection(frames[first + (ownShots.front() + 40) / kEvery], "worldrun-dunes-missile-launch.png");
    keepForInspection(frames[first + (wrecked + 10) / kEvery], "worldrun-dunes-raider-blast.png");
}

// A computer player of the log by the second: its life state and armour plus shield (-1 while
// it is not in the play), and the play's live effects; the first report of each second.
struct OpponentSecond {
    int life = -1;
    int health = -1;
    int effects = 0;
};

std::map<int, OpponentSecond> opponentSeconds(const std::string& log, int slot) {
    std::map<int, OpponentSecond> seconds;
    const std::string prefix = "  actor " + std::to_string(slot) + ": life %d at %*f %*f %*f yaw %*f pitch %*f armour %d shield %d";
    std::istringstream in(log);
    OpponentSecond* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        int second = 0, effects = 0, life = 0, armour = 0, shield = 0;
        if (std::sscanf(line.c_str(), "second %d: actors %*d of %*d, projectiles %*d of %*d (at most %*d), effects %d",
                        &second, &effects) == 2) {
            const bool first = seconds.find(second) == seconds.end();
            current = first ? &seconds[second] : nullptr;
            if (current) current->effects = effects;
        } else if (current && std::sscanf(line.c_str(), prefix.c_str(), &life, &armour, &shield) == 3) {
            current->life = life;
            current->health = armour + shield;
        }
    }
    return seconds;
}

// A raider of the stage stands 6000 units ahead of the mech, which turns onto it and fires its
// rifle, its laser and its rocket pod in turn: the rifle and the laser take shield and armour
// off, the raider is destroyed and bursts into wreck parts and explosions, and once the fight
// is over no projectile is left in the air.
TEST_F(WorldRun, TheMechFightsAComputerPlayerWithGunBeamAndRockets) {
    const std::string controls =
        "items 0 4 9 -1 13 -1\n"
        "computer 2 2 0 600 -12000\n"
        "0 1000 aim\n"
        "200 320 fire\n"
        "330 330 weapon=1\n"
        "340 460 fire\n"
        "470 470 weapon=2\n"
        "480 600 fire\n";
    constexpr int kFrames = 1000;
    ASSERT_EQ(run("Dunes", kFrames, controls, 25), 0) << program.errors() << program.output();
    const std::string& log = program.output();

    std::map<int, OpponentSecond> s = opponentSeconds(log, 2);
    ASSERT_GE(s.size(), 16u) << log;
    ASSERT_EQ(s[3].life, 1) << "the raider is there before the mech fires";
    EXPECT_EQ(s[3].health, 180);
    EXPECT_LT(s[5].health, s[3].health) << "the rifle's hits";
    EXPECT_LT(s[7].health, s[5].health) << "the laser's hits";
    EXPECT_NE(log.find("actor 2: life 1 -> 2"), std::string::npos) << "destroyed";
    EXPECT_NE(log.find("status: +1 FRAG"), std::string::npos);
    int mostEffects = 0;
    for (int second = 8; second <= 12; ++second) mostEffects = std::max(mostEffects, s[second].effects);
    EXPECT_GT(mostEffects, 50) << "wreck parts, smoke and explosions";
    EXPECT_EQ(s[16].life, -1) << "the wreck is gone";

    const std::vector<int> peaks = projectilePeaks(log);
    ASSERT_GE(peaks.size(), 16u);
    for (int second : {4, 6, 10}) EXPECT_GT(peaks[second - 1], 0) << "second " << second;
    for (int second : {15, 16}) EXPECT_EQ(peaks[second - 1], 0) << "second " << second;

    const std::vector<std::string> frames = framesIn(capture);
    ASSERT_GT(frames.size(), size_t(kFrames / 25));
    const size_t first = frames.size() - kFrames / 25;  // the play's frames come after the loading display's
    keepForInspection(frames[first + 250 / 25], "worldrun-dunes-rifle-at-the-raider.png");
    keepForInspection(frames[first + 400 / 25], "worldrun-dunes-laser-at-the-raider.png");
    keepForInspection(frames[first + 475 / 25], "worldrun-dunes-raider-destroyed.png");
}

// A new mech fades in: barely there in its first frames, plain after a second and a half.
TEST_F(WorldRun, ANewMechAppearsOverItsFirstFrames) {
    ASSERT_EQ(run("Dunes", 100, "", 1), 0) << program.errors() << program.output();
    const std::vector<std::string> frames = framesIn(capture);
    ASSERT_GT(frames.size(), 100u);
    const size_t first = frames.size() - 100;  // the play's frames come after the loading display's
    std::vector<Frame> play(4);
    const size_t picked[4] = {first, first + 30, first + 60, first + 99};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(readPng(frames[picked[i]], play[i]));
    keepForInspection(frames[first + 99], "worldrun-dunes-standing.png");
    // Where the mech stands (the camera behind it does not move): pixels that changed since the
    // first frame.
    auto changed = [&](const Frame& f) {
        int n = 0;
        for (int y = 200; y < 360; ++y)
            for (int x = 250; x < 390; ++x) {
                const unsigned char* a = play[0].at(x, y);
                const unsigned char* b = f.at(x, y);
                n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60 ? 1 : 0;
            }
        return n;
    };
    const int at30 = changed(play[1]), at60 = changed(play[2]), at99 = changed(play[3]);
    EXPECT_GT(at99, 1500) << "the whole mech";
    EXPECT_GT(at60, at30);
    // Whole by then: it does not fade again (the drifting sand behind it moves a few pixels).
    EXPECT_GE(at99, at60 - at60 / 50);
}

// The arena from its start point: the sky and the box above, the lit ground below, both unlike
// the clear colour, the top moving as the sky scrolls; walked north it reaches the gate that
// opens for a mech within 3000 units.
TEST_F(WorldRun, ArenaSkyOverTheLitGroundAndTheWalkToTheGate) {
    ASSERT_EQ(run("Arena", 1000, "1 1000 forward boost\n", 100), 0) << program.errors() << program.output();
    const std::vector<Second> s = localActorSeconds(program.output());
    ASSERT_GE(s.size(), 15u) << program.output();
    EXPECT_GT(s.back().z, 22000.0 - 3000.0) << "within the gate's reach";

    const std::vector<std::string> frames = framesIn(capture);
    ASSERT_GE(frames.size(), 11u);
    Frame early, later;
    ASSERT_TRUE(readPng(frames[frames.size() - 10], early));  // play frame 100
    ASSERT_TRUE(readPng(frames[frames.size() - 5], later));   // play frame 600
    keepForInspection(frames[frames.size() - 10], "worldrun-arena-start.png");
    keepForInspection(frames.back(), "worldrun-arena-at-the-gate.png");
    struct Band {
        std::set<int> colours;
        double r = 0, g = 0, b = 0;
    };
    auto bandOf = [](const Frame& f, int y1, int y2) {
        Band band;
        for (int y = y1; y < y2; ++y)
            for (int x = 0; x < f.width; ++x) {
                const unsigned char* p = f.at(x, y);
                band.colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
                band.r += p[0];
                band.g += p[1];
                band.b += p[2];
            }
        const double n = double(f.width) * (y2 - y1);
        band.r /= n;
        band.g /= n;
        band.b /= n;
        return band;
    };
    auto apart = [](const Band& a, double r, double g, double b) {
        return std::abs(a.r - r) + std::abs(a.g - g) + std::abs(a.b - b);
    };
    const Band top = bandOf(early, 0, 160), bottom = bandOf(early, 320, 480);
    EXPECT_GT(top.colours.size(), 20u);
    EXPECT_GT(bottom.colours.size(), 20u);
    EXPECT_GT(apart(top, bottom.r, bottom.g, bottom.b), 30.0);
    const double clear[3] = {40, 30, 60};  // the arena's clear colour
    EXPECT_GT(apart(top, clear[0], clear[1], clear[2]), 30.0);
    EXPECT_GT(apart(bottom, clear[0], clear[1], clear[2]), 30.0);
    int moved = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < early.width; ++x) moved += early.at(x, y)[0] != later.at(x, y)[0];
    EXPECT_GT(moved, early.width * 100 / 20) << "the sky scrolls";
}

}  // namespace
