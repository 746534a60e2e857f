#pragma once
// What the fuzz targets of the battle share: a game folder the Console can play in, and the
// bounds every actor type must keep whatever the input was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/MathFunction.h"
#include "engine/Scrambler.h"
#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/Console.h"

// A game folder with empty part and item databases, made the working folder, with the math
// tables, three maps and every character profile; the Console's tables are filled in memory
// for each run.
struct FuzzBattleFolder {
    FuzzGameFolder folder;
    explicit FuzzBattleFolder(const char* name) : folder(name) {
        fuzzInstallHooks();
        std::filesystem::create_directories(folder.root + "/Data");
        std::string components = word(4612);
        for (int t = 0; t < 6; ++t) components += scrambled(word(0));
        std::ofstream(folder.root + "/Data/Component.dat", std::ios::binary) << components;
        std::ofstream(folder.root + "/Data/Item.dat", std::ios::binary) << word(4609) + scrambled(word(0));
        if (chdir(folder.root.c_str()) != 0) std::abort();
        initMathFunction();
        mapCount = 3;
        for (int i = 0; i < 3; ++i) std::snprintf(mapInfo[i].name, sizeof mapInfo[i].name, "Map%d", i);
        characterProfileCount = kMaxCharacterProfiles;
    }

private:
    static std::string word(int32_t v) {
        unsigned char b[4];
        storeI32(b, v);
        return std::string(reinterpret_cast<char*>(b), 4);
    }
    static std::string scrambled(std::string s) {
        for (char& c : s) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
        return s;
    }
};

// Every play start clears the stage's collision pools, sized for a whole stage's ground and
// models; a fuzz stage holds neither, so small pools keep each run's start cheap.
inline void fuzzUseSmallCollisionPools(Console& c) {
    c.stage.collisionVolume.initBy(64, 256, 2 * Stage::kActorCount, 64, 16, nullptr, 0);
}

// Aborts unless the pool and every player's type stay within the stage and its tables of
// parts and items, and every name is terminated.
inline void fuzzCheckActorTypes(const Console& c, int parts, int items) {
    if (c.stage.actorPool.count > Stage::kActorCount) std::abort();
    for (int s = 0; s < Stage::kPlayerCount; ++s) {
        const ActorType& t = c.stage.actorType[s];
        if (t.team < -1 || t.team >= Stage::kPlayerCount) std::abort();
        for (int k = 0; k < 5; ++k)
            if (t.partIndex[k] < -1 || t.partIndex[k] >= parts) std::abort();
        for (int k = 0; k < 6; ++k)
            if (t.itemIndex[k] < -1 || t.itemIndex[k] >= items) std::abort();
        if (t.name[sizeof t.name - 1] != '\0') std::abort();
    }
}
