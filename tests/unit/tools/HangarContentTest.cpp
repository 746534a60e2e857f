/*
 * Checks the demo content against the tables that refer to it. The first test counts the records
 * in the component sources and holds the ids of the unlock tables and of a new pilot's default
 * profile against those counts, then asks for each item's textures. The second loads the built
 * database into a Stage and measures how much load capacity is left for a new pilot's mech and for
 * each single swap from the first lists. It works inside the game folder and replaces the global
 * character profiles, which it copies beforehand and puts back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoTextures.h"
#include "ItemIcons.h"
#include "engine/MathFunction.h"
#include "hangar/ProfileFormat.h"
#include "hangar/UnlockTables.h"
#include "shell/CharacterProfiles.h"
#include "shell/HangarSelection.h"
#include "tests/support/DemoGameData.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "world/Stage.h"

namespace {
// Without the variable the path is relative, so the test then has to run from the source root.
std::string contentDir() {
    const char* source = std::getenv("QORV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/content";
}

// Records of one kind in a components source: lines "KIND NUMBER ...".
int recordCount(const std::string& file, const std::string& kind) {
    // A file that does not open yields no lines and a count of 0, so even id 0 fails its bound
    // instead of passing unnoticed.
    std::ifstream in(contentDir() + "/components/" + file);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        // Both words must parse: "head 3 ..." counts, while a blank line, a remark or "head -1"
        // does not. The callers use the count as the exclusive upper bound of the ids, which
        // relies on numbering from 0 without gaps.
        int number = -1;
        if (words >> first >> number && first == kind && number >= 0) ++n;
    }
    return n;
}
}  // namespace

// Every id the hangar can offer or a new pilot starts with has a record, and every item an icon.
TEST(HangarContent, EveryOfferedIdHasARecordAndEveryItemAnIcon) {
    // Indexed by unlock category, so the order must follow the tables. Weapons and items are
    // separate categories that share the item records, hence the same count twice.
    const int counts[kUnlockCategories] = {
        recordCount("heads.txt", "head"),   recordCount("chests.txt", "chest"),
        recordCount("arms.txt", "arm"),     recordCount("legs.txt", "leg"),
        recordCount("boosters.txt", "booster"), recordCount("weapons.txt", "item"),
        recordCount("weapons.txt", "item")};
    for (const UnlockTable* table : {&campaignUnlocks, &ladderUnlocks})
        for (int c = 0; c < kUnlockCategories; ++c)
            for (int r = 0; r < kUnlockRows; ++r)
                for (int i = 0; i < (*table)[c][r].count; ++i) {
                    const int id = (*table)[c][r].ids[i];
                    EXPECT_GE(id, 0);
                    EXPECT_LT(id, counts[c]) << "category " << c << " row " << r;
                }

    ProfileBlock block;
    setDefaultProfileBlock(block, "Ace", 0);
    for (int c = 0; c < 5; ++c) EXPECT_LT(block.parts[c], counts[c]) << c;
    for (int slot = 0; slot < 6; ++slot) EXPECT_LT(block.loadout[slot], counts[5]) << slot;

    const auto names = qorvdata::itemDisplayNames(contentDir() + "/components/weapons.txt");
    // Two readers of one source must agree; otherwise the loop below would cover another set of
    // items than the ids were bounded by.
    ASSERT_EQ(static_cast<int>(names.size()), counts[5]);
    ASSERT_TRUE(qorvdata::addItemIcons({contentDir(), ""}));
    for (const std::string& name : names) {
        EXPECT_GT(name.size(), 1u);
        EXPECT_TRUE(qorvdata::hasDemoTexture(qorvdata::itemIconName(name))) << name;
        EXPECT_LT(qorvdata::itemIconName(name).size(), 64u) << "fits a texture name";
    }
    // The battle's status panel asks by the record's whole name.
    for (const std::string& name : qorvdata::itemRecordNames(contentDir() + "/components/weapons.txt")) {
        EXPECT_TRUE(qorvdata::hasDemoTexture("ACTOR\\" + name + "\\SNAPSHOT")) << name;
        EXPECT_LT(qorvdata::itemSnapshotName(name).size(), 64u) << "fits a texture name";
    }
}

namespace {
// The hangar's slots in the actor's order: weapons 1-4 are item slots 0-3, items 1-2 slots 4-5.
struct Mech {
    int parts[kHangarPartCount];
    int slots[6];
};

// The profile's loadout holds the items first, the mech's slots the weapons first: loadout 2-5
// become slots 0-3 and loadout 0-1 become slots 4-5.
Mech newPilotsMech() {
    ProfileBlock block;
    setDefaultProfileBlock(block, "Ace", 0);
    Mech m{};
    for (int p = 0; p < kHangarPartCount; ++p) m.parts[p] = block.parts[p];
    for (int w = 0; w < kHangarWeaponSlots; ++w) m.slots[w] = block.loadout[kHangarItemSlots + w];
    for (int i = 0; i < kHangarItemSlots; ++i) m.slots[kHangarWeaponSlots + i] = block.loadout[i];
    return m;
}
}  // namespace

// The weight a new pilot's mech carries, as the actor set-up sums it from the demo folder's
// database, fits the chest's capacity for every character, and still fits after any one
// change that the first hangar lists offer: a new player can try the shop's parts without
// being slowed.
TEST(HangarContent, ANewPilotsMechFitsItsLoadCapacityAfterAnyOneChange) {
    const char* game = std::getenv("QORV_GAME_DIR");
    ASSERT_NE(game, nullptr);
    ScopedChdir cd{game};
    ErrorCapture errors;
    CharacterProfile saved[kMaxCharacterProfiles];
    // Loading overwrites this global table, so the copy has to be taken first.
    std::memcpy(saved, characterProfiles, sizeof saved);
    const int savedCount = characterProfileCount;
    ASSERT_TRUE(loadCharacterProfiles("initdata/", 2));
    ASSERT_GT(characterProfileCount, 0);

    initMathFunction();
    DemoGameData data;
    auto stage = std::make_unique<Stage>();
    // The actor's capacity less the weight it sums for a mech.
    const auto slackOf = [&](const Mech& m, int character) {
        // Type 0 is redefined on each call and the actor is then set up from it, so pool entry 0
        // gives the figures of this mech and not of the previous trial.
        stage->setActorTypeBy(0, "Ace", character, 0, m.parts[0], m.parts[1], m.parts[2], m.parts[3], m.parts[4],
                              m.slots[0], m.slots[1], m.slots[2], m.slots[3], m.slots[4], m.slots[5]);
        // EXPECT, because ASSERT returns without a value and would not compile in a lambda that
        // returns a float.
        EXPECT_EQ(stage->addActorBy(0, -1, 0, ActorInit{0, 0, {0, 0, 0}, 0, 0}), 0);
        const Actor& a = stage->actorPool[0];
        return a.loadCapacity - a.totalWeight;
    };
    buildUnlockListsFrom(campaignUnlocks, campaignUnlockRow(0));
    const Mech start = newPilotsMech();
    try {
        stage->initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
        ASSERT_EQ(stage->loadActorComponentInfoFrom("Data/Component.dat"), 1);
        for (int character = 0; character < characterProfileCount; ++character) {
            // The unchanged mech must have capacity to spare, while a swap may use it up exactly:
            // a slack of 0 fails here but passes below.
            EXPECT_GT(slackOf(start, character), 0.0f) << "character " << character;
            for (int p = 0; p < kHangarPartCount; ++p)
                for (int k = 0; k < hangarLists.parts[p].count; ++k) {
                    // Each trial starts from the untouched mech, so two heavier choices never add
                    // up.
                    Mech m = start;
                    m.parts[p] = hangarLists.parts[p].entries[k];
                    EXPECT_GE(slackOf(m, character), 0.0f)
                        << "character " << character << " part " << p << " = " << m.parts[p];
                }
            for (int slot = 0; slot < 6; ++slot) {
                const ChoiceList& list = slot < kHangarWeaponSlots ? hangarLists.weapons : hangarLists.items;
                for (int k = 0; k < list.count; ++k) {
                    Mech m = start;
                    m.slots[slot] = list.entries[k];
                    EXPECT_GE(slackOf(m, character), 0.0f)
                        << "character " << character << " slot " << slot << " = " << m.slots[slot];
                }
            }
        }
    } catch (const Terminated& t) {
        // Turned into a failure here so that the clean-up below still runs.
        ADD_FAILURE() << t.message;
    }
    // The stage goes before the profiles are put back and before the captured errors are read, so
    // an error raised while it is destroyed is reported too.
    stage.reset();
    std::memcpy(characterProfiles, saved, sizeof saved);
    characterProfileCount = savedCount;
    for (const ErrorReport& r : errors.reports()) ADD_FAILURE() << r.message;
}
