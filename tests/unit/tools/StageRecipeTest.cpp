#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/qorvdata/StageWriter.h"
#include "tools/qorvdata/WordSource.h"

namespace {

const std::string kRecipe =
    "world 32 1000 10\nland hills 0 20 3 0 1 0\nsky 0 0 90 90 90 200\nband noise 1 2 3 4 5 6 2\n"
    "haze 100 100 100 1000 9000\nsoil noise 1 1 1 9 9 9 4\nbelow waves 0 0 50 0 0 90 2\n"
    "starts 12000\nitems 6000\npatrol 9000\n";

struct Recipe {
    TempDir dir;
    qorvdata::StageSourceTexts texts;
    std::string error;
    bool expand(const std::string& extra, int map = 20, const std::string& skirmish = "") {
        const std::string path = dir.file("stage.txt");
        std::ofstream(path) << kRecipe << extra;
        return qorvdata::expandStageRecipe(path, "Test", map, skirmish, texts, error);
    }
};

std::vector<qorvdata::WordLine> linesOf(const std::string& text) {
    std::vector<qorvdata::WordLine> lines;
    std::string error;
    EXPECT_TRUE(qorvdata::splitWordLines(text, lines, error)) << error;
    return lines;
}

int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (const auto& line : linesOf(text)) n += line.words[0] == word ? 1 : 0;
    return n;
}

TEST(StageRecipe, AnObjectOnAStartOrRouteIsRefusedAScatteredOneLeftOut) {
    Recipe on;
    EXPECT_FALSE(on.expand("object OBJECT\\TOWER 0 -12000\n"));  // the single-player start
    EXPECT_NE(on.error.find("stage.txt"), std::string::npos) << on.error;
    EXPECT_NE(on.error.find("OBJECT\\TOWER"), std::string::npos) << on.error;
    Recipe route;
    EXPECT_FALSE(route.expand("object OBJECT\\TOWER 3444 8315\n"));  // a point of the patrol ring
    Recipe scatter;
    ASSERT_TRUE(scatter.expand("scatter OBJECT\\TOWER 60 1000 14000 7\nobject OBJECT\\TOWER 0 0\n")) << scatter.error;
    const int kept = count(scatter.texts.objects, "object");
    EXPECT_GT(kept, 1);
    EXPECT_LT(kept, 61);
    EXPECT_EQ(count(scatter.texts.points, "netstart"), 16);
    EXPECT_EQ(count(scatter.texts.points, "start"), 1);
    EXPECT_EQ(count(scatter.texts.mission, "trigger"), 1);  // the route, without a mission
    EXPECT_TRUE(scatter.texts.actors.empty());
}

// A raider for each red character, in the row's order, so that the stage select's portraits
// are the raiders met; the wingmen beside the player.
TEST(StageRecipe, ASkirmishRowGetsARaiderForEachRedCharacterAndItsWingmen) {
    Recipe r;
    ASSERT_TRUE(r.expand("", 1, "# stage | type | time | frags | blue | red\n1 | 1 | 5 | 3 | 2 | 4 6 1 4\n")) << r.error;
    std::map<std::string, std::pair<int, int>> typeOf;  // spawn label -> character, team
    std::map<int, std::pair<int, int>> actorType;
    for (const auto& line : linesOf(r.texts.actors)) {
        if (line.words[0] == "actor")
            actorType[std::stoi(line.words[1])] = {std::stoi(line.words[4]), std::stoi(line.words[6])};
        if (line.words[0] == "spawn") typeOf[line.words[1]] = actorType[std::stoi(line.words[2])];
    }
    ASSERT_EQ(typeOf.size(), 5u);
    std::vector<std::pair<int, int>> sent;
    for (const auto& line : linesOf(r.texts.mission))
        if (line.words[0] == "spawn") sent.push_back(typeOf.at(line.words[1]));
    const std::vector<std::pair<int, int>> expected = {{2, 0}, {4, 1}, {6, 1}, {1, 1}, {4, 1}};
    EXPECT_EQ(sent, expected);

    // Each raider comes once: fewer raiders than frags could never be won, and the ranking
    // holds fifteen computer players.
    struct Refused {
        const char* row;
        const char* why;
    } refused[] = {
        {"3 | 0 | 5 | 4 | | 1 2 3\n", "4"},
        {"3 | 0 | 5 | 1 | 0 1 2 3 4 5 6 7 | 0 1 2 3 4 5 6 7\n", "15"},
    };
    for (const Refused& c : refused) {
        Recipe crowded;
        EXPECT_FALSE(crowded.expand("", 3, c.row)) << c.row;
        EXPECT_NE(crowded.error.find(c.why), std::string::npos) << crowded.error;
    }
    Recipe full;
    ASSERT_TRUE(full.expand("", 3, "3 | 0 | 5 | 8 | 0 1 2 3 4 5 6 | 0 1 2 3 4 5 6 7\n")) << full.error;
    EXPECT_EQ(count(full.texts.actors, "spawn"), 15);
}

// A spawn record's armour stands whatever the game type gives the players, so the raiders'
// follows the type: one shot's worth in sudden death, no shield in the arenas, where a lone
// weapon is never restocked by the computer players' rules and they carry ammunition without
// end; the recipe's raiders line has the last word.
TEST(StageRecipe, TheRaidersFightAsTheGameTypeAndTheRecipeSay) {
    struct Case {
        const char* recipe;
        int type;
        int armor, shield, kind;  // -1: not what the type decides
        int wingmanArmor;         // the type's armour at the wingmen's fixed skill
    } cases[] = {
        {"", 0, -1, -1, 1, 130},
        {"", 2, 10, 0, 2, 10},
        {"", 3, 10, 0, 2, 10},
        {"", 4, -1, 0, 2, 160},
        {"", 10, -1, 0, 2, 120},
        {"", 12, -1, -1, 1, 130},
        {"raiders armor 33 shield 7\n", 0, 33, 7, 1, 130},
        {"raiders armor 33\n", 2, 33, 0, 2, 10},
    };
    for (const Case& c : cases) {
        Recipe r;
        ASSERT_TRUE(r.expand(c.recipe, 5, "5 | " + std::to_string(c.type) + " | 5 | 3 | 2 | 1 1 1 1\n")) << r.error;
        int raiders = 0;
        for (const auto& line : linesOf(r.texts.actors)) {
            if (line.words[0] != "spawn") continue;
            std::map<std::string, std::string> v;
            for (size_t w = 0; w + 1 < line.words.size(); ++w) v[line.words[w]] = line.words[w + 1];
            // The wingman (the first spawn) fights alike on every stage, whatever the raiders line.
            if (line.words[2] == "1") {
                EXPECT_EQ(v["armor"], std::to_string(c.wingmanArmor)) << c.recipe << c.type;
                continue;
            }
            ++raiders;
            if (c.armor >= 0) {
                EXPECT_EQ(v["armor"], std::to_string(c.armor)) << c.recipe << c.type;
            }
            if (c.shield >= 0) {
                EXPECT_EQ(v["shield"], std::to_string(c.shield)) << c.recipe << c.type;
            } else {
                EXPECT_GT(std::stoi(v["shield"]), 0) << c.recipe << c.type;
            }
            EXPECT_EQ(v["kind"], std::to_string(c.kind)) << c.recipe << c.type;
        }
        EXPECT_EQ(raiders, 4) << c.recipe << c.type;
    }
    Recipe wrong;
    EXPECT_FALSE(wrong.expand("raiders nerve 3\n", 5, "5 | 0 | 5 | 3 | | 1 1 1\n"));
    EXPECT_NE(wrong.error.find("nerve"), std::string::npos) << wrong.error;
}

}  // namespace

namespace {
// The item types a recipe's points give, in ring order.
std::vector<int> itemTypesOf(const std::string& points) {
    std::vector<int> types;
    for (const auto& line : linesOf(points))
        if (line.words[0] == "item") types.push_back(std::stoi(line.words[1]));
    return types;
}
}  // namespace

// Where every player carries the one weapon the game type gives (sudden death and the
// shotgun, ion-cannon and rocket arenas), every cell on the ring is of its ammunition; the
// other supply stays.
TEST(StageRecipe, TheArenasOfOneWeaponFindItsCellsAllRoundTheRing) {
    Recipe plain;
    ASSERT_TRUE(plain.expand("", 5, "5 | 0 | 5 | 3 | | 1 1 1\n")) << plain.error;
    const std::vector<int> ring = itemTypesOf(plain.texts.points);
    const std::pair<int, int> cases[] = {{2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}};
    for (const auto& [type, cells] : cases) {
        Recipe r;
        ASSERT_TRUE(r.expand("", 5, "5 | " + std::to_string(type) + " | 5 | 3 | | 1 1 1\n")) << r.error;
        const std::vector<int> got = itemTypesOf(r.texts.points);
        ASSERT_EQ(got.size(), ring.size()) << type;
        for (size_t k = 0; k < ring.size(); ++k) EXPECT_EQ(got[k], ring[k] < 10 ? cells : ring[k]) << type << " " << k;
    }
    for (int type : {0, 1, 10, 11, 12, 13}) {
        Recipe r;
        ASSERT_TRUE(r.expand("", 5, "5 | " + std::to_string(type) + " | 5 | 3 | | 1 1 1\n")) << r.error;
        EXPECT_EQ(itemTypesOf(r.texts.points), ring) << type;
    }
}
