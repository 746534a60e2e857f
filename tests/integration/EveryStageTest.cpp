// Every map of the map table has its stage in the demo folder: read by the game's own readers,
// each with its starts, items and route clear of its objects and, for a skirmish stage, the
// mission its row asks for; and played by the world runner with computer players, every mech
// staying inside the world and on the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/DemoFolder.h"
#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "shell/SkirmishInfo.h"

namespace {

const char* const kMaps[] = {"Dunes",   "Canyon", "Harbor",   "Foundry",   "Glacier", "Reactor",  "Citadel",
                             "Marsh",   "Quarry", "Crater",   "Orbital",   "Tundra",  "Ruins",    "Dockyard",
                             "Summit",  "Arena",  "Colosseum", "Bunker",   "Highway", "Refinery", "Spire",
                             "Basin",   "Lodge",  "Hall",     "Vault"};
constexpr int kSkirmishStages = 15;

int mapOf(const std::string& name) {
    for (int i = 0; i < int(std::size(kMaps)); ++i)
        if (name == kMaps[i]) return i;
    return -1;
}

std::string testName(const testing::TestParamInfo<const char*>& info) { return info.param; }

// The skirmish table the game reads from the demo folder.
std::vector<SkirmishRow> skirmishRows() {
    const char* game = std::getenv("QORV_GAME_DIR");
    if (!game) return {};
    std::ifstream in(std::string(game) + "/initdata/skirmish.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<SkirmishRow> rows(kMaxSkirmishStages);
    int count = 0;
    if (!parseSkirmishInfo(bytes, rows.data(), kMaxSkirmishStages, count)) return {};
    rows.resize(size_t(count));
    return rows;
}

// ---- the stage files, read in process ----

class StageFile : public DemoFolder, public testing::WithParamInterface<const char*> {};

TEST_P(StageFile, ItsPointsLieClearOfItsObjectsAndItsMissionSendsItsRow) {
    const int map = mapOf(GetParam());
    load(GetParam());
    const Stage& s = console->stage;
    EXPECT_EQ(s.mapNumber, map);
    ASSERT_EQ(s.numOfMultiPlayStartPoint, 16);
    EXPECT_GE(s.numOfItemPoint, 8);
    EXPECT_GE(s.groundLayerCount, 1);
    EXPECT_GE(s.objectCount, 8) << "cover";

    // No start, item point or route point within an object's bounding sphere (across the ground).
    std::vector<Vector3> points = {s.startPoint.position};
    for (int i = 0; i < s.numOfMultiPlayStartPoint; ++i) points.push_back(s.multiPlayStartPoint[i].position);
    for (int i = 0; i < s.numOfItemPoint; ++i) points.push_back(s.itemPoint[i].position);
    // The routes computer players are sent on.
    std::set<int> routes;
    for (int i = 0; i < s.numOfMissionCommand; ++i) {
        const MissionCommand& c = s.missionCommand[i];
        if (c.opcode == COMMAND_PATH) routes.insert(c.intOperand(2));
        if (c.opcode == COMMAND_FOLLOW_PATH) routes.insert(c.intOperand(1));
    }
    for (int t : routes)
        for (int w = 0; t >= 0 && t < s.numOfTrigger && w < s.trigger[t].wayPointCount; ++w)
            points.push_back(s.wayPoint[s.trigger[t].firstWayPoint + w].position);
    for (const Vector3& p : points) {
        EXPECT_TRUE(p.x > s.areaMin.x && p.x < s.areaMax.x && p.z > s.areaMin.z && p.z < s.areaMax.z)
            << p.x << " " << p.z;
        for (int i = 0; i < s.objectCount; ++i) {
            const ObjectInstance& o = s.objectPool[i];
            if (!o.shape || (o.flags & OBJECT_NO_COLLISION) || o.position.y > p.y) continue;
            const float dx = p.x - (o.position.x + o.shape->centre.x), dz = p.z - (o.position.z + o.shape->centre.z);
            // A thin wall's sphere is wider than the wall: half the radius is inside for sure.
            EXPECT_GT(std::sqrt(dx * dx + dz * dz), o.shape->radius * 0.5f)
                << s.objectTypeName[o.type] << " at " << o.position.x << " " << o.position.z << " on the point at "
                << p.x << " " << p.z;
        }
    }

    if (map >= kSkirmishStages) {
        EXPECT_TRUE(errors.reports().empty());
        return;
    }
    // The mission spawns every spawn record; the red ones are the row's red characters, one
    // raider each, in order (the stage select shows whom the player meets) and one for every
    // frag, the blue ones its blue characters on the player's side.
    const std::vector<SkirmishRow> rows = skirmishRows();
    ASSERT_EQ(rows.size(), size_t(kSkirmishStages));
    const SkirmishRow& row = rows[size_t(map)];
    std::set<int> spawned;
    for (int i = 0; i < s.numOfMissionCommand; ++i)
        if (s.missionCommand[i].opcode == COMMAND_SPAWN) spawned.insert(s.missionCommand[i].intOperand(1));
    std::vector<int> red, blue;
    for (int r = 1; r < s.numOfActorSpawnInfo; ++r) {
        EXPECT_EQ(spawned.count(r), 1u) << "spawn record " << r << " is sent";
        const ActorType& type = s.actorType[s.actorSpawnInfo[r].actorType];
        (type.team == 1 ? red : blue).push_back(type.characterIndex);
    }
    const int redCount = row.value[SKIRMISH_RED_COUNT], blueCount = row.value[SKIRMISH_BLUE_COUNT];
    ASSERT_GT(redCount, 0);
    ASSERT_EQ(int(red.size()), redCount) << "a raider for each red portrait";
    EXPECT_GE(redCount, row.value[SKIRMISH_FRAG_LIMIT]) << "a raider for every frag";
    EXPECT_LE(int(red.size()) + blueCount, 15) << "the ranking's computer players";
    for (size_t k = 0; k < red.size(); ++k)
        EXPECT_EQ(red[k], row.value[SKIRMISH_RED_CHARACTERS + int(k)]) << "raider " << k;
    ASSERT_EQ(int(blue.size()), blueCount);
    for (int k = 0; k < blueCount; ++k) EXPECT_EQ(blue[size_t(k)], row.value[SKIRMISH_BLUE_CHARACTERS + k]);
    EXPECT_TRUE(errors.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryMap, StageFile, testing::ValuesIn(kMaps), testName);

// ---- each stage in the world runner ----

struct ActorTrack {
    Vector3 first{};
    float farthest = 0;
    int seconds = 0;
    int team = -1;
    bool computer = false;
};

class StageWorldRun : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { makeGameFolderCopy(folder, {}, {}); }
    TempDir dir;
    std::string folder = dir.file("game");
    ProgramRun program;
};

// A lobby map for 30 s with four computer players on its route; a skirmish stage for 90 s,
// through its first waves of raiders. The local mech walks a wide circle; one frame in two
// seconds is drawn.
TEST_P(StageWorldRun, EveryMechStaysInsideTheWorldAndOnTheMove) {
    const int map = mapOf(GetParam());
    const bool skirmish = map < kSkirmishStages;
    const int frames = skirmish ? 5400 : 1800;
    std::string controls = "draw 120\n0 " + std::to_string(frames) + " forward yaw=2\n";
    if (!skirmish) controls += "roamers 4\n";
    std::ofstream(dir.file("controls.txt")) << controls;
    const std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "offscreen"},
                                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                                   {"QORV_FRAME_TIME", "0.0166667"},
                                                                   {"QORV_REGISTRY", dir.file("registry.ini")}};
    ASSERT_TRUE(program.start(binDir() + "/worldrun", {folder, GetParam(), std::to_string(frames), dir.file("controls.txt")},
                              dir.path(), env));
    ASSERT_EQ(program.wait(kGameRunLimit), 0) << program.errors() << program.output();

    Vector3 low{}, high{};
    std::map<int, ActorTrack> actors;
    std::istringstream log(program.output());
    bool haveArea = false;
    for (std::string line; std::getline(log, line);) {
        if (std::sscanf(line.c_str(), "area %f %f %f %f %f %f", &low.x, &low.y, &low.z, &high.x, &high.y, &high.z) == 6)
            haveArea = true;
        int slot = 0, life = 0;
        Vector3 at{};
        if (std::sscanf(line.c_str(), "  actor %d: life %d at %f %f %f", &slot, &life, &at.x, &at.y, &at.z) != 5 ||
            life != 1)
            continue;
        EXPECT_TRUE(at.x >= low.x && at.x <= high.x && at.y >= low.y && at.y <= high.y && at.z >= low.z &&
                    at.z <= high.z)
            << "actor " << slot << " at " << at.x << " " << at.y << " " << at.z;
        ActorTrack& track = actors[slot];
        if (track.seconds++ == 0) track.first = at;
        const float dx = at.x - track.first.x, dz = at.z - track.first.z;
        track.farthest = std::max(track.farthest, std::sqrt(dx * dx + dz * dz));
        const size_t teamAt = line.find(" team ");
        if (teamAt != std::string::npos) {
            track.computer = true;
            track.team = std::atoi(line.c_str() + teamAt + 6);
        }
    }
    ASSERT_TRUE(haveArea) << program.output();
    ASSERT_EQ(actors.count(0), 1u);
    int red = 0, blue = 0, computers = 0;
    for (const auto& [slot, track] : actors) {
        // A mech that lived a few seconds has left the place it came to.
        if (track.seconds >= 5) {
            EXPECT_GT(track.farthest, 1500.0f) << "actor " << slot << " stands still";
        }
        computers += track.computer ? 1 : 0;
        red += track.computer && track.team == 1 ? 1 : 0;
        blue += track.computer && track.team == 0 ? 1 : 0;
    }
    EXPECT_GE(actors.at(0).seconds, 5) << "the local mech came into the world";
    if (!skirmish) {
        EXPECT_EQ(computers, 4);
        return;
    }
    // The first wave of raiders came (the later ones may be timed past the run), and the blue
    // ones, who come at once.
    const std::vector<SkirmishRow> rows = skirmishRows();
    ASSERT_EQ(rows.size(), size_t(kSkirmishStages));
    const SkirmishRow& row = rows[size_t(map)];
    EXPECT_GE(red, std::min(2, std::max(row.value[SKIRMISH_RED_COUNT], row.value[SKIRMISH_FRAG_LIMIT])));
    EXPECT_EQ(blue, row.value[SKIRMISH_BLUE_COUNT]);
}

INSTANTIATE_TEST_SUITE_P(EveryMap, StageWorldRun, testing::ValuesIn(kMaps), testName);

}  // namespace
