// The demo game folder holds every start-up table where the game looks for it, readable by
// the game's own loaders in both languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// The game-type labels of the list columns fit the narrowest of them, the custom map list's type
// cell (from 380, where the label starts, to 420), so they never run into the players count of
// the join lists (a column of 58 pixels) either. The standard font steps 8 pixels a byte: an
// ASCII letter takes one, a Korean syllable two.
TEST(DemoStartupTables, GameTypeLabelsFitTheirListColumns) {
    const char* game = std::getenv("QORV_GAME_DIR");
    ASSERT_NE(game, nullptr);
    ScopedChdir cd(game);
    ErrorCapture capture;
    constexpr int kCellWidth = 40;
    for (int language : {1, 2}) {
        ASSERT_TRUE(loadTextMessages("initdata/", language)) << language;
        copyShortLabels();
        for (int type = 0; type < kGameTypeLabelCount; ++type) {
            EXPECT_LE(8 * static_cast<int>(std::strlen(gameTypeLabels[type])), kCellWidth)
                << "language " << language << " lobby label " << gameTypeLabels[type];
            // The ladder room list's labels.
            EXPECT_LE(8 * static_cast<int>(std::strlen(textTable[811 + type])), kCellWidth)
                << "language " << language << " ladder label " << textTable[811 + type];
        }
    }
}
