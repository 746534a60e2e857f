// The timedemo's sixteen painted players, played by the game in this process as the demo list
// plays it: every mech part keeps a recoloured texture of its own, and once all of them are
// in, the frames draw them without loading any texture again. A texture set whose device
// slots are fewer than the textures a frame binds reloads images every frame, which costs the
// software renderer a flush of its queued work each time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Texture.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {

constexpr int kPlayers = 16;
const char* const kParts[5] = {"HEAD", "CHEST", "ARM", "LEG", "BOOSTER"};

// The texture object of a player's painted part, or null.
const TextureObject* paintedPartOf(int player, int part) {
    char name[64];
    std::snprintf(name, sizeof name, "DEMO\\MECH%s*_T%d", kParts[part], player);
    for (const Texture& set : textureSets)
        for (int i = 0; i < set.getObjectCount(); ++i)
            if (std::strcmp(set.getObjectBy(i)->name, name) == 0) return set.getObjectBy(i);
    return nullptr;
}

bool everyPartPainted() {
    for (int player = 0; player < kPlayers; ++player)
        for (int part = 0; part < 5; ++part)
            if (!paintedPartOf(player, part)) return false;
    return true;
}

long uploadsOfThePass() {
    long n = 0;
    for (const Texture& set : textureSets) n += set.getUploadCount();
    return n;
}

}  // namespace

TEST(Timedemo, SixteenPaintedMechsAreDrawnWithoutReloadingTheirTextures) {
    GameHarness game(1.0 / 60.0);
    ASSERT_TRUE(std::filesystem::exists(game.gameFolder() + "/AutoPlay/timedemo.ape"));
    ASSERT_TRUE(game.start());
    game.playReplay("timedemo.ape");
    auto replaying = [] { return console && console->playKind == 3 && console->mode == 4; };
    ASSERT_TRUE(game.runUntil(replaying, 3000)) << "the replay started";
    ASSERT_TRUE(game.runUntil(everyPartPainted, 600)) << "every player's paint arrived";

    // Each part of a player is recoloured by its own zones (the replay paints every zone).
    const TextureObject* head = paintedPartOf(3, 0);
    for (int part = 1; part < 5; ++part) {
        const TextureObject* other = paintedPartOf(3, part);
        EXPECT_NE(std::memcmp(head->zone, other->zone, sizeof head->zone), 0) << kParts[part];
    }

    // A few seconds for every model to be built and seen, then five seconds with no upload.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(game.pass() && replaying());
    long uploads = 0;
    int reloadingPasses = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(game.pass() && replaying());
        const long n = uploadsOfThePass();
        uploads += n;
        reloadingPasses += n > 0;
    }
    EXPECT_EQ(uploads, 0) << "textures loaded again in " << reloadingPasses << " of 300 frames";
}
