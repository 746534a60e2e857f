/*
 * Runs the game as a small state machine around one stage. The constructor loads the databases and
 * presets, startPlayBy wipes the state of the last play and picks the first mode, and each
 * processMode call runs the current mode once and stores the mode it answers with for the next
 * call. Frame times are smoothed separately, as an average over a ring of ten samples.
 */
#include "world/Console.h"

#include <cstring>

#include "engine/ClassTags.h"
#include "engine/GlWindow.h"
#include "platform/base/GamePath.h"
#include "world/BattleRuntime.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"
#include "world/VirtualKeys.h"

// Null until assigned from outside the constructor, which does not set it.
Console* console = nullptr;

namespace {
// The constant camera presets: pitch, yaw, distance, kind, pitch and yaw absolute.
constexpr CameraPreset kCameraPresets[kCameraPresetCount] = {
    {0, 0, 1800, 1, 0, 0},   {0, 0, 10, 0, 0, 0},      {0, 0, 300, 0, 0, 0},     {0, 0, 3000, 0, 0, 0},
    {0, 900, 1800, 0, 1, 0}, {0, -900, 1800, 0, 1, 0}, {50, 300, 1800, 0, 0, 0}, {0, -100, 3000, 0, 0, 0},
    {0, 1800, 1800, 0, 1, 0}, {0, 0, 1800, 0, 1, 1},
};

// The eleven numbered command values 1-42 and 44-47 that a new play clears (the 43rd and the
// spectator pair after the 47th keep theirs).
void clearPlayCommands(ConsoleCommands& c) {
    const int32_t digitKey = c.digitKey;
    const int32_t nextPlayer = c.nextPlayer;
    const int32_t nextPreset = c.nextPreset;
    const int32_t cursorX = c.frameCursorX;
    const int32_t cursorY = c.frameCursorY;
    // The whole struct is reset at once, so a value that must outlive a new play has to be copied
    // out before this line and put back after it.
    c = ConsoleCommands{};
    c.frameCursorX = cursorX;
    c.frameCursorY = cursorY;
    c.weaponSlot = -1;
    c.digitKey = digitKey;
    c.nextPlayer = nextPlayer;
    c.nextPreset = nextPreset;
}
}  // namespace

Console::Console() {
    networkRole = -1;
    playKind = -1;
    timeSync.clear();
    // Filling the ring keeps the first averages near 1/30 second instead of near zero. A first
    // sample of 0.1 gives (9/30 + 0.1) / 10 = 0.04.
    for (float& delta : frameTimeRing) delta = 1.0f / 30.0f;
    frameTimeIndex = 0;
    viewVolume.initBy(10000, 1000, 20000, 4000, 400, 10000, viewVolumeMemory, kViewVolumeMemorySize);
    stage.initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
    // A result of 0 from either loader is treated as fatal, since the stage's records come from
    // these two files.
    if (stage.loadActorComponentInfoFrom("Data/Component.dat") == 0) consoleTag.errorTermination("file damaged!");
    if (stage.loadItemInfoFrom("Data/Item.dat") == 0) consoleTag.errorTermination("file damaged!");
    for (int i = 0; i < kCameraPresetCount; ++i) cameraPresets[i] = workingCameraPresets[i] = kCameraPresets[i];
    cameraOption = 1;
    stage.cameraActorIndex = -1;
    followedPlayer = -1;
    followTimer = 0.0f;
    presetTimer = 0.0f;
    followHold = 0;
    readHelpText();
    readChatMacros();
}

Console::~Console() {
    // The loading display lets go of a console that goes away in the middle of a load.
    if (loadingConsole == this) {
        // Cleared only when this console is the one loading, so destroying another console leaves
        // a running load's display alone.
        loadingConsole = nullptr;
        progressHandler = nullptr;
    }
    if (autoPlayFile) std::fclose(autoPlayFile);
    autoPlayFile = nullptr;
}

void Console::readHelpText() {
    FILE* file = platform::openGameFile("Help.txt", "rt");
    // The reader is called even when the file did not open and is then handed null; only the close
    // is guarded.
    readHelpLinesFrom(file, helpText);
    if (file) std::fclose(file);
}

// Kind 2 starts in the showroom (mode 3), kind 3 in loading (mode 1) with the marked demos as its
// play list, and any other kind in the battle (mode 2). A field that must not carry over from one
// play to the next needs its reset here.
void Console::startPlayBy(int role, int kind) {
    // The modes' own keys answer presses of this play only, not a key pressed in the menus.
    forgetVirtualKeyPresses();
    networkRole = role;
    playKind = kind;
    renderMode = 0;
    mapCycleCount = 0;
    mapCycleIndex = 0;
    isWaitingForStageInfo = 0;
    isStageLoaded = 0;
    stageBattleValue = 0;
    isLadderGame = 0;
    autoPlayCount = 0;
    if (kind == 3) {
        // The count is clamped to 0 up to the list's capacity, so a negative or oversized
        // demoCount cannot lead the loop outside demoList.
        const int entries = demoCount < 0 ? 0 : (demoCount > kDemoListCapacity ? kDemoListCapacity : demoCount);
        for (int i = 0; i < entries && autoPlayCount < kAutoPlayListSize; ++i) {
            if (demoList[i].marked != 1) continue;
            std::memcpy(autoPlayList[autoPlayCount], demoList[i].name, sizeof autoPlayList[0]);
            // The copy takes a fixed number of bytes, so the last one is forced to zero to end a
            // name that fills the field.
            autoPlayList[autoPlayCount][sizeof autoPlayList[0] - 1] = '\0';
            ++autoPlayCount;
        }
    }
    autoPlayIndex = 0;
    autoPlayVersion = 0;
    autoPlayRoundSeconds = 0.0f;
    autoPlayRoundFiles = 0;
    autoPlayRoundSkipped = 0;
    stage.resetPlayers();
    stage.resetPlayState();
    // The showroom's own stage values are set after the two stage resets, so that they have the
    // last word.
    if (kind == 2) {
        stage.silentActorIndex = 0;
        stage.localActorIndex = 0;
        stage.areaMin = {-100000.0f, -100000.0f, -100000.0f};
        stage.areaMax = {100000.0f, 100000.0f, 100000.0f};
        stage.moveAreaMin = stage.areaMin;
        stage.moveAreaMax = stage.areaMax;
        stage.groundAreaFactor = 1.0f;
        stage.setGameTypeBy(0);
    }
    cameraMode = 0;
    freeCamera = FreeCamera{};
    freeCamera.direction = {0.0f, 0.0f, -1.0f};
    freeCamera.up = {0.0f, 1.0f, 0.0f};
    mode = kind == 2 ? 3 : (kind == 3 ? 1 : 2);
    modeFrameCount = 0;
    playTime = 0;
    playTimeFraction = 0.0f;
    messageBoxTimer = 0.0f;
    ladderReportTimer = 300.0f;
    statusTimer = 3.0f;
    resendTimer = 5.0f;
    entryTimer = 15.0f;
    // A file still open from the last play is closed before the pointer is dropped, or its handle
    // would leak.
    if (autoPlayFile) std::fclose(autoPlayFile);
    autoPlayFile = nullptr;
    isRecording = 0;
    autoPlayClock = 0.0f;
    // The battle's flags of the last play go; each battle's own set-up clears the rest.
    isLocalActorPlaced = 0;
    isLocalActorTypeSet = 0;
    joinRequested = 0;
    hasUsedMenu = 0;
    menuOpen = 0;
    chatMode = 0;
    chatGuardTimer = 0.0f;
    hiddenMessageBox = 0;
    screenshotMode = 0;
    resultPhase = 0;
    gameEnded = 0;
    spawnRequested = 0;
    autoSpawnTimer = 0.0f;
    helpShown = 0;
    countdownTimer = 0.0f;
    countdownShown = -1;
    restartCountdown = 0.0f;
    endEventTimer = 0.0f;
    winnerTeam = -1;
    isResultDataRead = 0;
    stageInfoWaitTime = 0.0f;
    for (int32_t& v : waitValue) v = 0;
    fragLimit = 0;
    timeLimit = 0;
    previewTurnAngle = 0.0f;
    // Unlike clearCommands, this keeps the digit key, the next player and preset, and the cursor
    // position across the start of a play.
    clearPlayCommands(commands);
    resetTeamSlots();
    endCode = -1;
    clearPendingEvents();
    // Kinds 1 and 3 start without a local player, marked by -1; the others use player 0.
    localPlayerIndex = kind == 1 || kind == 3 ? -1 : 0;
    emblemUpdateTimer = 0.0f;
    isEmblemLoaded = 0;
    isLevelApplied = 0;
    preferredTeam = -1;
    emblemSpare = 0;
    previewDragX = 0;
}

// A null name becomes an empty one, and a long name is cut to fit. The stage is given the stored
// copy, so both hold the same cut text.
void Console::setStageNameBy(const char* name) {
    std::snprintf(stageName, sizeof stageName, "%s", name ? name : "");
    stage.setStageNameBy(stageName);
}

// A mode without a case, such as 0, does nothing and stays as it is until something else sets it,
// for instance startPlayBy.
int Console::processMode() {
    switch (mode) {
    case 1: mode = processLoadingMode(); break;
    case 2:
        // The battle driver lives a floor above the world, in the battle runtime's table.
        mode = battleRuntime.processGameMode ? battleRuntime.processGameMode(*this) : 0;
        // Tested after the driver has run, so a change it makes to isStageLoaded counts in the
        // same frame. Until the flag is 1, no buffers are swapped here.
        if (isStageLoaded == 1) glWindowSwapBuffers();
        break;
    case 3:
        mode = processShowroomMode();
        glWindowSwapBuffers();
        break;
    case 4:
        mode = processAutoPlayMode();
        glWindowSwapBuffers();
        break;
    default: break;
    }
    return mode;
}

// A full reset: the digit key, player, preset and cursor values that a new play keeps go too. The
// two fields set to -1 need it after each reset.
void Console::clearCommands() {
    commands = ConsoleCommands{};
    commands.weaponSlot = -1;
    commands.digitKey = -1;
}

float Console::updateFrameTime() {
    // The new sample replaces the oldest one, as the index wraps from 9 to 0.
    frameTimeRing[frameTimeIndex] = timeSync.getFrameTime();
    frameTimeIndex = (frameTimeIndex + 1) % 10;
    float sum = 0.0f;
    for (float delta : frameTimeRing) sum += delta;
    // The factor 0.1 and the wrap at 10 both rely on a ring of ten entries, so all three must
    // change together. Nine samples of 0.02 and one of 0.12 give 0.03, which spreads a single slow
    // frame over ten calls.
    frameTime = sum * 0.1f;
    return frameTime;
}
