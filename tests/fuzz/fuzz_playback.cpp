// An auto-play file of any bytes played back: its header through the loading process's read,
// then its records through playback's record loop and the receiver, the replay clock moving
// on each pass. A damaged file ends the file or is refused at its header; none writes outside
// what the stage holds, sends a message or loops without end.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/BattleInstall.h"
#include "battle/ConsolePlayback.h"
#include "tests/fuzz/FuzzBattle.h"
#include "tests/support/PartTables.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/StageFileFormat.h"

namespace {
constexpr int kParts = 4;
// The items every arena game type forces: a replay of any game type reaches its records.
constexpr int kItems = kForcedItemCount;
constexpr int kPasses = 64;

struct Folder {
    FuzzBattleFolder battle{"playback"};
    int input = -1;  // AutoPlay/fuzz.ape: playback only reads it
    Folder() {
        std::filesystem::create_directories(battle.folder.root + "/AutoPlay");
        input = fuzzOpenInputFile("AutoPlay/fuzz.ape");
        if (input < 0) std::abort();
        installBattle();
    }
};
}  // namespace

// The battle folder becomes the working folder at the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    static Console* console = [] {
        Console* c = new Console();
        fuzzUseSmallCollisionPools(*c);
        // A play only reads the part tables: they are filled once.
        fillPartTables(*c, kParts, kItems);
        return c;
    }();
    Console& c = *console;
    if (!fuzzWriteFile(folder.input, {{reinterpret_cast<const char*>(data), size}})) return 0;
    c.startPlayBy(0, 3);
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
    fuzzCheckActorTypes(c, kParts, kItems);
    if (c.autoPlayFile) std::fclose(c.autoPlayFile);
    c.autoPlayFile = nullptr;
    return 0;
}
