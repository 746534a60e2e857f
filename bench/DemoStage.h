#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/CountingDevice.h"
#include "engine/GL.h"
#include "tests/support/DemoGameData.h"
#include "world/Console.h"

// The game folder: QORV_GAME_DIR, else the one the build assembles beside bin/.
inline std::filesystem::path demoGameFolder() {
    if (const char* dir = std::getenv("QORV_GAME_DIR")) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

// A Console with one demo stage read as the loading steps read it, drawing on a counting device.
struct DemoStage {
    CountingDevice device;
    std::unique_ptr<DemoGameData> data;
    std::unique_ptr<Console> console;
    bool loaded = false;

    explicit DemoStage(const char* name) {
        const std::filesystem::path previous = std::filesystem::current_path();
        if (chdir(demoGameFolder().c_str()) != 0) return;
        qgl::createDeviceOn(device);
        data = std::make_unique<DemoGameData>();
        console = std::make_unique<Console>();
        loaded = readStageFilesBy(*console, name) == 1;
        if (chdir(previous.c_str()) != 0) loaded = false;
    }
    Stage& stage() { return console->stage; }
};
