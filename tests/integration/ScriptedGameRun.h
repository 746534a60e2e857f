#pragma once
// The real game on a copy of the demo game folder of its own, driven by an input script, its
// frames captured and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

// Creating a pilot and starting it, as a new user does (Enter breaks the title, the name
// dialog opens by itself); the main menu is up by pass 300.
inline std::string createPilot(const std::string& name) {
    return "50 key 28 down\n52 key 28 up\n"
           "115 text " + name + "\n125 key 28 down\n127 key 28 up\n"
           "195 key 24 down\n197 key 24 up\n"
           "210 key 23 down\n212 key 23 up\n";
}
inline const std::string kCreateAce = createPilot("Ace");

// Lines of an input script.
// A key pressed at pass n.
inline std::string press(int pass, int code) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) + " key " +
           std::to_string(code) + " up\n";
}

// The pointer to (x, y) of the 640 x 480 menu view at pass n, by way of the top left corner.
inline std::string pointAt(int pass, int x, int y) {
    return std::to_string(pass) + " mouse -2000 -2000\n" + std::to_string(pass + 1) + " mouse " + std::to_string(x) +
           " " + std::to_string(y) + "\n";
}

inline std::string clickAt(int pass, int x, int y) {
    return pointAt(pass, x, y) + std::to_string(pass + 3) + " button 1 down\n" + std::to_string(pass + 5) +
           " button 1 up\n";
}

// n presses of Backspace from pass n on, three passes apart.
inline std::string erase(int pass, int n) {
    std::string keys;
    for (int k = 0; k < n; ++k) keys += press(pass + 3 * k, 14);
    return keys;
}

struct ScriptedGameRun {
    TempDir dir;
    std::string game = dir.file("game");
    int captureEvery = 5;

    // A copy of the demo folder's initdata, with what `leaveOut` names left out and no pilot.
    explicit ScriptedGameRun(const std::vector<std::string>& leaveOut) {
        makeGameFolderCopy(game, {"initdata"}, leaveOut);
        std::filesystem::remove(game + "/initdata/qorvuser.dat");
    }
    // Starts the script at 50 frames a second, capturing every captureEvery-th frame; pass p
    // presents frame 39 + p. registryExtra is added to the settings store the run starts with.
    bool start(const std::string& script, ProgramRun& program, const std::string& registryExtra = "") {
        std::filesystem::remove_all(dir.file("frames"));
        writeBytes(dir.file("script.txt"), script);
        auto env = headlessGameEnv(dir.path());
        if (!registryExtra.empty()) std::ofstream(dir.file("registry.ini"), std::ios::app) << registryExtra;
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", std::to_string(captureEvery)});
        return program.start(binDir() + "/qorvgame", {}, game, env);
    }
    // True when the game ended by itself with code 0, by the passes after the script's last.
    bool run(const std::string& script, ProgramRun& program, const std::string& registryExtra = "") {
        return start(script, program, registryExtra) && program.wait(passesAfter(lastScriptedPass(script))) == 0;
    }
    std::string framePath(int n) const {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        return dir.file(name);
    }
    Frame frame(int n, const char* keepAs) const {
        Frame f;
        EXPECT_TRUE(readPng(framePath(n), f)) << framePath(n);
        keepForInspection(framePath(n), keepAs);
        return f;
    }
};
