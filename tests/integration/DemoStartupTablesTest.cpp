// The demo game folder holds every start-up table where the game looks for it, readable by
// the game's own loaders in both languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "shell/ShortLabels.h"
#include "shell/SkirmishInfo.h"
#include "shell/TextTable.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"

TEST(DemoStartupTables, LoadFromTheGameFolder) {
    const char* game = std::getenv("QORV_GAME_DIR");
    ASSERT_NE(game, nullptr);
    ScopedChdir cd(game);
    ErrorCapture capture;
    for (int language : {1, 2}) {
        ASSERT_TRUE(loadTextMessages("initdata/", language)) << language;
        ASSERT_TRUE(loadCharacterProfiles("initdata/", language)) << language;
        EXPECT_EQ(characterProfileCount, 9);
        copyShortLabels();
        EXPECT_NE(gameTypeLabels[14][0], 0);
        // Each character's description line exists.
        for (int i = 0; i < characterProfileCount; ++i) {
            int line = 545 + characterProfiles[i].textIndex;
            ASSERT_GE(line, 0);
            ASSERT_LT(line, kTextTableLines);
            EXPECT_STRNE(textTable[line], "-") << "character " << i;
        }
    }
    ASSERT_TRUE(loadMapInfo("initdata/"));
    EXPECT_GE(mapCount, 25);
    ASSERT_TRUE(loadSkirmishInfo("initdata/"));
    EXPECT_EQ(skirmishCount, 15);
    EXPECT_TRUE(capture.boxes().empty());
}
