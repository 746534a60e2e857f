#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ComponentWriter.h"
#include "DemoTextures.h"
#include "GroundSectionWriter.h"
#include "WordSource.h"
#include "engine/Light.h"

namespace qorvdata {

// What a stage source is checked against: the names the build holds and the databases' sizes.
struct StageCatalogue {
    std::string gameDir;      // the game folder being assembled (the mission's sound files)
    std::string skirmishText; // the skirmish table's source, which stage recipes read
    NameCheck hasShape;       // folded archive names
    NameCheck hasSkeleton;
    NameCheck hasTexture;     // a texture the build packs (before this stage's own)
    std::vector<bool> itemTypeNamed;   // per Item.dat type: it has a name (a model or a kind)
    int componentCounts[6] = {};       // heads, chests, arms, legs, boosters, items
};

// One stage as built from content/stages/<Name>/: its four plain sections, its ground and the
// textures it paints.
struct StageBuild {
    std::string name;          // the folder's name, e.g. "Arena"
    std::string sections[4];   // objects, play points, mission, actors (plain bytes)
    GroundSectionSource ground;
    std::unique_ptr<Light> light = std::make_unique<Light>();
    std::vector<DemoTexture> textures;
    // Counts the other sources refer to.
    int objectCount = 0;
    int spawnCount = 0;
    int actorTypeCount = 0;
};

// The sources of one stage folder: ground.txt (the fifth section and the stage's textures),
// objects.txt, points.txt, mission.txt and actors.txt, or a recipe stage.txt that makes them. mapNumber is the stage's number in the
// map table. False with "file:line: reason" for what the game's readers refuse and what the
// game cannot use: an area axis under 20000 or more than 1000 collision grid cells, a name the
// build does not hold, more than 124 item points.
bool buildStage(const std::string& folder, const std::string& name, int mapNumber, const StageCatalogue& catalogue,
                StageBuild& stage, std::string& error);

// The ground source alone (the lines of ground.txt), with the textures it paints.
bool readStageGround(const std::string& path, const std::vector<WordLine>& lines, const std::string& stageName,
                     int mapNumber, const StageCatalogue& catalogue, StageBuild& stage, std::string& error);

// The five sources of a stage, as text: ground, objects, points, mission and actors.
struct StageSourceTexts {
    std::string ground, objects, points, mission, actors;
};

// A stage recipe (stage.txt, StageRecipe.cpp) expanded into the five sources. skirmishText is
// the skirmish table's source, whose row mapNumber (when it has one) the mission plays.
bool expandStageRecipe(const std::string& path, const std::string& stageName, int mapNumber,
                       const std::string& skirmishText, StageSourceTexts& out, std::string& error);

// The stage file's bytes.
bool encodeStageFile(const StageBuild& stage, std::string& bytes, std::string& error);

// The item point limit of the battle's item-timer message.
inline constexpr int kStageItemPointLimit = 124;

}  // namespace qorvdata
