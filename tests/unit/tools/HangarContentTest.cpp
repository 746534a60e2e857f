#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "DemoTextures.h"
#include "ItemIcons.h"
#include "hangar/ProfileFormat.h"
#include "hangar/UnlockTables.h"

namespace {
std::string contentDir() {
    const char* source = std::getenv("QORV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/content";
}

// Records of one kind in a components source: lines "KIND NUMBER ...".
int recordCount(const std::string& file, const std::string& kind) {
    std::ifstream in(contentDir() + "/components/" + file);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        int number = -1;
        if (words >> first >> number && first == kind && number >= 0) ++n;
    }
    return n;
}
}  // namespace

// Every id the hangar can offer or a new pilot starts with has a record, and every item an icon.
TEST(HangarContent, EveryOfferedIdHasARecordAndEveryItemAnIcon) {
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
