// An auto-play file of any bytes played back: its header through the loading process's read,
// then its records through playback's record loop and the receiver, the replay clock moving
// on each pass. A damaged file ends the file or is refused at its header; none writes outside
// what the stage holds, sends a message or loops without end.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "battle/BattleInstall.h"
#include "battle/ConsolePlayback.h"
#include "engine/ByteOrder.h"
#include "engine/MathFunction.h"
#include "engine/Scrambler.h"
#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/Console.h"
#include "world/GameSettings.h"

namespace {
constexpr int kParts = 4;
constexpr int kItems = 10;
constexpr int kPasses = 64;

std::string word(int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}
std::string scrambled(std::string s) {
    for (char& c : s) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
    return s;
}

struct Folder {
    FuzzGameFolder folder{"playback"};
    Folder() {
        fuzzInstallHooks();
        std::filesystem::create_directories(folder.root + "/Data");
        std::filesystem::create_directories(folder.root + "/AutoPlay");
        std::string components = word(4612);
        for (int t = 0; t < 6; ++t) components += scrambled(word(0));
        std::ofstream(folder.root + "/Data/Component.dat", std::ios::binary) << components;
        std::ofstream(folder.root + "/Data/Item.dat", std::ios::binary) << word(4609) + scrambled(word(0));
        if (chdir(folder.root.c_str()) != 0) std::abort();
        initMathFunction();
        installBattle();
        mapCount = 3;
        for (int i = 0; i < 3; ++i) std::snprintf(mapInfo[i].name, sizeof mapInfo[i].name, "Map%d", i);
        characterProfileCount = kMaxCharacterProfiles;
    }
};

void fillTables(Console& c) {
    auto fill = [](auto& table, int n) {
        table.count = n;
        for (int i = 0; i < n; ++i) std::memset(table.records[i].bytes, 0, sizeof table.records[i].bytes);
    };
    fill(c.stage.actorHeadInfo, kParts);
    fill(c.stage.actorChestInfo, kParts);
    fill(c.stage.actorArmInfo, kParts);
    fill(c.stage.actorLegInfo, kParts);
    fill(c.stage.actorBoosterInfo, kParts);
    fill(c.stage.actorItemInfo, kItems);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    static Console* console = new Console();
    Console& c = *console;
    {
        std::ofstream out("AutoPlay/fuzz.ape", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    c.startPlayBy(0, 3);
    fillTables(c);
    c.autoPlayCount = 1;
    std::snprintf(c.autoPlayList[0], sizeof c.autoPlayList[0], "fuzz.ape");
    try {
        c.openAutoPlayFile();
    } catch (const FuzzTerminated&) {
        if (c.autoPlayFile) std::fclose(c.autoPlayFile);
        c.autoPlayFile = nullptr;
        return 0;  // a damaged header ends the game with its message, as the loading process does
    }
    if (c.stage.gameType != gameSettings.gameType) std::abort();
    c.isStageLoaded = 1;
    c.mode = 4;
    c.stage.missionTime = 45;
    isLooping = 0;
    isRandomOrder = 0;
    PlaybackFileEnd end = PlaybackFileEnd::none;
    try {
        for (int pass = 0; pass < kPasses && end == PlaybackFileEnd::none; ++pass) {
            end = applyPlaybackRecords(c);
            c.playbackClock += 1.0f;
        }
    } catch (const FuzzTerminated&) {
        std::abort();  // a record never ends the game
    }
    if (c.sentMessageCount != 0 || c.isRecording) std::abort();
    if (c.stage.actorPool.count > Stage::kActorCount) std::abort();
    for (int s = 0; s < Stage::kPlayerCount; ++s) {
        const ActorType& t = c.stage.actorType[s];
        if (t.team < -1 || t.team >= Stage::kPlayerCount) std::abort();
        for (int k = 0; k < 5; ++k)
            if (t.partIndex[k] < -1 || t.partIndex[k] >= kParts) std::abort();
    }
    if (c.autoPlayFile) std::fclose(c.autoPlayFile);
    c.autoPlayFile = nullptr;
    return 0;
}
