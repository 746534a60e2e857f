#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/DemoGameData.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "world/Console.h"

// A Console on the assembled game folder, with the databases and textures the build packed.
struct DemoFolder : ::testing::Test {
    std::unique_ptr<ScopedChdir> cd;
    ErrorCapture errors;
    RecordingGl gl;
    std::unique_ptr<DemoGameData> data;
    std::unique_ptr<Console> console;

    void SetUp() override {
        const char* game = std::getenv("QORV_GAME_DIR");
        ASSERT_NE(game, nullptr);
        cd = std::make_unique<ScopedChdir>(game);
        data = std::make_unique<DemoGameData>();
        console = std::make_unique<Console>();
    }
    void TearDown() override {
        console.reset();
        data.reset();
    }
    // The object flags a stage uses, or-ed.
    int objectFlags() const {
        int flags = 0;
        for (int i = 0; i < console->stage.objectCount; ++i) flags |= console->stage.objectPool[i].flags;
        return flags;
    }
    // The stage file readers of the loading steps; none may fail.
    void load(const char* name) {
        EXPECT_EQ(terminationOf([&] { EXPECT_EQ(readStageFilesBy(*console, name), 1); }), "");
    }
};
