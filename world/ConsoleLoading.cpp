#include <cstring>

#include "engine/ClassTags.h"
#include "engine/Music.h"
#include "engine/Scrambler.h"
#include "engine/TextureManager.h"
#include "platform/base/GamePath.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"
#include "world/VirtualKeys.h"

namespace {
constexpr int32_t kAutoPlayVersion = 4609;
constexpr int kError = -1;

// The step after each step, by play kind 0 to 3.
constexpr int kNextStep[8][4] = {
    {2, 2, 2, 1},         {2, 2, 6, 2},         {3, 3, kError, 3}, {4, 4, kError, 4},
    {5, 5, kError, 5},    {6, 6, kError, 6},    {7, 7, 8, 8},      {8, 8, 8, 8},
};

// The stage file base name of a map, empty for a map outside the table.
const char* stageNameOfMap(int map) { return map >= 0 && map < mapCount ? mapInfo[map].name : ""; }

bool readWord(int32_t& out, FILE* file) {
    uint8_t bytes[4];
    if (scrambledRead(bytes, 1, 4, file) != 4) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}
}  // namespace

// The version word, the origin and the game's settings, 60 bytes.
static_assert(4 + 4 + 4 + 32 + 4 + 4 + 4 + 4 == 60);

void Console::openAutoPlayFile() {
    char path[128];
    std::snprintf(path, sizeof path, "AutoPlay/%s", autoPlayIndex >= 0 && autoPlayIndex < kAutoPlayListSize
                                                        ? autoPlayList[autoPlayIndex]
                                                        : "");
    if (autoPlayFile) std::fclose(autoPlayFile);
    autoPlayFile = platform::openGameFile(path, "rb");
    if (!autoPlayFile) consoleTag.errorTermination("can't open file %s - processAutoPlayMode()", path);
    int32_t version = 0;
    if (!readWord(version, autoPlayFile) || (autoPlayVersion = version) != kAutoPlayVersion)
        consoleTag.errorTermination("incorrect file version, remove the file %s - processLoadingMode()", path);
    GameSettings read{};
    int32_t origin = 0;
    char title[32];
    bool whole = readWord(origin, autoPlayFile) && readWord(read.map, autoPlayFile) &&
                 scrambledRead(title, 1, sizeof title, autoPlayFile) == sizeof title &&
                 readWord(read.useCustomMaps, autoPlayFile) && readWord(read.gameType, autoPlayFile) &&
                 readWord(read.fragLimit, autoPlayFile) && readWord(read.timeLimit, autoPlayFile);
    if (!whole) consoleTag.errorTermination("file damaged! %s - processLoadingMode()", path);
    std::memcpy(read.title, title, sizeof title);
    read.title[sizeof read.title - 1] = '\0';
    GameOrigin = origin;
    gameSettings = read;
    stage.setGameTypeBy(read.gameType);
}

int Console::processLoadingMode() {
    if (modeFrameCount == 0) {
        loadingConsole = this;
        loadingStatusText[0] = '\0';
        loadingStep = 0;
    }
    int leave = isVirtualKeyPressed(VK_ESCAPE);
    if (playKind < 0 || playKind > 3 || (loadingStep >= 0 && loadingStep < 8 && kNextStep[loadingStep][playKind] == kError))
        consoleTag.errorTermination("next submode not defined(W%d:P%d:S%d) - processLoadingMode()", playKind, mode,
                                    loadingStep);
    const int next = loadingStep >= 0 && loadingStep < 8 ? kNextStep[loadingStep][playKind] : loadingStep;

    // The stage file the loading steps read.
    char stageFileName[sizeof stageName + 4];
    std::snprintf(stageFileName, sizeof stageFileName, "%s.bfd", stageName);

    switch (loadingStep) {
    case 0:
        stopMusic();
        if (playKind == 3) openAutoPlayFile();
        progressHandler = showLoadingProgressBy;
        stage.reportProgressBy(-1, 0, ".start loading process");
        stage.resetPlayState();
        loadingStep = next;
        break;
    case 1:
        stage.reportProgressBy(1, 0, ".load auto-play file");
        isAutoPlayStageMissing = 0;
        if (stageNameOfMap(gameSettings.map)[0] == '\0') {
            isAutoPlayStageMissing = 1;
            progressHandler = nullptr;
            return 0;
        }
        setStageNameBy(stageNameOfMap(gameSettings.map));
        loadingStep = next;
        break;
    case 2:
        stage.reportProgressBy(1, 0, ".receiving stage play information");
        if (isWaitingForStageInfo == 0) {
            setStageNameBy(stageNameOfMap(gameSettings.map));
            loadingStep = next;
        }
        break;
    case 3:
        stage.reportProgressBy(1, 0, ".load zone information");
        if (stage.loadGroundInfoFrom(stageFileName) == 0 || stage.mapNumber != gameSettings.map)
            consoleTag.errorTermination("file damaged!");
        loadingStep = next;
        break;
    case 4:
        stage.reportProgressBy(1, 0, ".load obstacle information");
        loadingStep = next;
        break;
    case 5:
        stage.reportProgressBy(1, 0, ".analyze collision information");
        stage.initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3);
        loadingStep = next;
        break;
    case 6: {
        stage.reportProgressBy(1, 0, ".analyze battle field");
        char crosshair[64];
        std::snprintf(crosshair, sizeof crosshair, "Texture/Crosshair/Crosshair%d", mouseSettings.crosshair);
        crosshairTextureId = textureManager ? textureManager->getIdBy(crosshair, 0, 0, 0, 0, 0, 0, 0) : -1;
        loadingStep = next;
        break;
    }
    case 7:
        stage.reportProgressBy(1, 0, ".transmit mission objectives");
        if (playKind == 0) stage.reportProgressBy(0, 0, "load actor info");
        loadingStep = next;
        break;
    case 8:
        stage.reportProgressBy(-2, 0, ".end loading process");
        playStageMusic();
        isStageLoaded = 1;
        mode = playKind == 2 ? 3 : (playKind == 3 ? 4 : 2);
        modeFrameCount = 0;
        progressHandler = nullptr;
        return mode;
    default: break;
    }
    ++modeFrameCount;
    if (leave) {
        progressHandler = nullptr;
        return 0;
    }
    return mode;
}
