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

TEST(StageRecipe, ASkirmishRowGetsARaiderForEveryFragAndItsWingmen) {
    Recipe r;
    ASSERT_TRUE(r.expand("", 1, "# stage | type | time | frags | blue | red\n1 | 1 | 5 | 5 | 2 | 4 6\n")) << r.error;
    std::map<std::string, std::pair<int, int>> typeOf;  // spawn label -> character, team
    std::map<int, std::pair<int, int>> actorType;
    for (const auto& line : linesOf(r.texts.actors)) {
        if (line.words[0] == "actor")
            actorType[std::stoi(line.words[1])] = {std::stoi(line.words[4]), std::stoi(line.words[6])};
        if (line.words[0] == "spawn") typeOf[line.words[1]] = actorType[std::stoi(line.words[2])];
    }
    ASSERT_EQ(typeOf.size(), 6u);
    // Spawned in turn: the wingman, then the raiders with the row's red characters in turn.
    std::vector<std::pair<int, int>> sent;
    for (const auto& line : linesOf(r.texts.mission))
        if (line.words[0] == "spawn") sent.push_back(typeOf.at(line.words[1]));
    const std::vector<std::pair<int, int>> expected = {{2, 0}, {4, 1}, {6, 1}, {4, 1}, {6, 1}, {4, 1}};
    EXPECT_EQ(sent, expected);

    Recipe crowded;
    EXPECT_FALSE(crowded.expand("", 3, "3 | 0 | 5 | 16 | | 1\n"));
    EXPECT_NE(crowded.error.find("15"), std::string::npos) << crowded.error;
}

}  // namespace
