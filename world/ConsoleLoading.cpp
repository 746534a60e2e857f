#include <cstdio>
#include <cstring>

#include "engine/ClassTags.h"
#include "engine/Input.h"
#include "engine/Music.h"
#include "engine/TextureManager.h"
#include "net/PacketChannel.h"
#include "platform/base/GamePath.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "world/BattleRuntime.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"
#include "world/VirtualKeys.h"

namespace {
constexpr float kStageInfoWaitLimit = 5.0f;
constexpr int kGapLimit = 128;  // sequence gaps seen in the host's records while waiting
// Records taken in one waiting pass at most, so a flood of records cannot stall the pass.
constexpr int kRecordsPerPass = 256;
constexpr int kError = -1;

// The step after each step, by play kind 0 to 3.
constexpr int kNextStep[8][4] = {
    {2, 2, 2, 1},         {2, 2, 6, 2},         {3, 3, kError, 3}, {4, 4, kError, 4},
    {5, 5, kError, 5},    {6, 6, kError, 6},    {7, 7, 8, 8},      {8, 8, 8, 8},
};

// The stage file base name of a map, empty for a map outside the table.
const char* stageNameOfMap(int map) { return map >= 0 && map < mapCount ? mapInfo[map].name : ""; }
}  // namespace

void Console::openAutoPlayFile() {
    char path[128];
    const bool listed = autoPlayIndex >= 0 && autoPlayIndex < autoPlayCount && autoPlayIndex < kAutoPlayListSize;
    std::snprintf(path, sizeof path, "AutoPlay/%s", listed ? autoPlayList[autoPlayIndex] : "");
    if (autoPlayFile) std::fclose(autoPlayFile);
    autoPlayFile = listed ? platform::openGameFile(path, "rb") : nullptr;
    if (!autoPlayFile) consoleTag.errorTermination("can't open file %s - processAutoPlayMode()", path);
    std::setvbuf(autoPlayFile, autoPlayBuffer, _IOFBF, sizeof autoPlayBuffer);
    AutoPlayHeader header;
    const AutoPlayHeaderRead read = readAutoPlayHeaderFrom(autoPlayFile, header);
    autoPlayVersion = header.version;
    if (read == AutoPlayHeaderRead::wrongVersion)
        consoleTag.errorTermination("incorrect file version, remove the file %s - processLoadingMode()", path);
    if (read != AutoPlayHeaderRead::ok) consoleTag.errorTermination("file damaged! %s - processLoadingMode()", path);
    GameOrigin = header.origin;
    std::memcpy(gameSettings.title, header.title, sizeof gameSettings.title);
    gameSettings.map = header.map;
    gameSettings.useCustomMaps = header.useCustomMaps;
    gameSettings.gameType = header.gameType;
    gameSettings.fragLimit = header.fragLimit;
    gameSettings.timeLimit = header.timeLimit;
    stage.setGameTypeBy(header.gameType);
}

int Console::processLoadingMode() {
    if (modeFrameCount == 0) {
        loadingConsole = this;
        loadingStatusText[0] = '\0';
        loadingStep = 0;
        // Escape leaves a loading pressed while it runs, not one pressed in the battle before
        // (a retry or the next map loads without a new play start).
        forgetVirtualKeyPresses();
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
        sendHostStatus();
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
        sendHostStatus();
        if (isWaitingForStageInfo == 0) {
            setStageNameBy(stageNameOfMap(gameSettings.map));
            loadingStep = next;
        } else if (waitForStageInfo()) {
            leave = 1;
        }
        break;
    case 3:
        stage.reportProgressBy(1, 0, ".load zone information");
        sendHostStatus();
        if (stage.loadGroundInfoFrom(stageFileName) == 0 || stage.mapNumber != gameSettings.map)
            consoleTag.errorTermination("file damaged!(map %d in file %s/%s)", stage.mapNumber, stage.mapFolder,
                                        stageFileName);
        loadingStep = next;
        break;
    case 4:
        stage.reportProgressBy(1, 0, ".load obstacle information");
        sendHostStatus();
        stage.loadObjectInfoFrom(stageFileName, 0);
        loadingStep = next;
        break;
    case 5:
        stage.reportProgressBy(1, 0, ".analyze collision information");
        sendHostStatus();
        stage.initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3);
        loadingStep = next;
        break;
    case 6: {
        stage.reportProgressBy(1, 0, ".analyze battle field");
        sendHostStatus();
        char crosshair[64];
        std::snprintf(crosshair, sizeof crosshair, "Texture/Crosshair/Crosshair%d", mouseSettings.crosshair);
        crosshairTextureId = textureManager ? textureManager->getIdBy(crosshair, 0, 0, 0, 0, 0, 0, 0) : -1;
        stage.loadPlayInfoFrom(stageFileName);
        loadingStep = next;
        break;
    }
    case 7:
        sendHostStatus();
        stage.reportProgressBy(1, 0, ".transmit mission objectives");
        stage.loadMissionInfoFrom(stageFileName);
        if (playKind == 0) {
            stage.reportProgressBy(0, 0, "load actor info");
            stage.loadActorInfoFrom(stageFileName);
        }
        loadingStep = next;
        break;
    case 8:
        stage.reportProgressBy(-2, 0, ".end loading process");
        sendHostStatus();
        playStageMusic();
        isStageLoaded = 1;
        mode = playKind == 2 ? 3 : (playKind == 3 ? 4 : 2);
        modeFrameCount = 0;
        progressHandler = nullptr;
        // A replay goes from file to file through here: Escape of this pass leaves it too.
        if (leave && playKind == 3) return 0;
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

void Console::sendHostStatus() {
    if (playKind != 1 || localPlayerIndex != 0 || !pnIsSendEnabled()) return;
    // The status sender sends only what is due.
    statusRequests[0].sendStatus = 1;
    if (battleRuntime.sendStatusBy) battleRuntime.sendStatusBy(*this, 0);
}

int Console::waitForStageInfo() {
    int leave = 0;
    pnPump();
    uint8_t record[64];
    for (int taken = 0; taken < kRecordsPerPass; ++taken) {
        int slot = 0, size = 0;
        const int result = pnReceivePacketData(&slot, &size, record);
        if (result == 0) break;
        if (result == 1 && battleRuntime.receiveBattleMessageBy)
            battleRuntime.receiveBattleMessageBy(*this, slot, size, record);
        ++receivedMessageCount;
        pnPump();
    }
    if (!pnIsSendEnabled()) {
        stageInfoWaitTime += frameTime;
        if (stageInfoWaitTime > kStageInfoWaitLimit) {
            std::fprintf(stderr, "join: the host gave this station no slot within %.0f s; leaving the game\n",
                         static_cast<double>(kStageInfoWaitLimit));
            leave = 1;
        }
    }
    // A host that left or closed the session sends no stage: waiting on would keep the player
    // on this screen for good.
    if (pnIsSessionClosed()) {
        std::fprintf(stderr, "join: the host closed the session while this station waited for its stage; leaving the game\n");
        leave = 1;
    }
    // The host's information is what this station waits for: only the gaps in the host's
    // records tell of its link, another sender's are that sender's own.
    if (pnGapCountOf(0) >= kGapLimit) {
        std::fprintf(stderr, "join: %d gaps in the host's records while waiting for its stage; leaving the game\n",
                     pnGapCountOf(0));
        leave = 1;
    }
    for (int k = 0; k < 2; ++k) {
        const int key = keyBindings.keys[2 * ACTION_CALL_MENU + k];
        if (key != 0 && isKeyPressed(key)) leave = 1;
    }
    return leave;
}
