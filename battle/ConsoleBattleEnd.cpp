// The end of a battle: the frag and time limits, the result phase and what follows it (the
// same map again, the next map of the cycle, the retry page, the next skirmish stage or
// leaving), the ways a game ends and is left, the ladder statistics and the result log.
#include "battle/BattleTimes.h"
#include "battle/GameMenu.h"
#include "battle/ResultLog.h"
#include "engine/Music.h"
#include "net/LadderCharacter.h"
#include "shell/CommandLine.h"
#include "shell/InterfaceText.h"
#include "shell/MainWindow.h"
#include "shell/ShellHooks.h"
#include "world/Console.h"
#include "world/GameSettings.h"

namespace {
constexpr float kEndEventSeconds = 0.5f;
constexpr int kLastSkirmishStage = 14;

bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

int teamFragsOf(const Stage& stage, int team) {
    return team >= 0 && team < Stage::kTeamCount ? stage.teamFragCount[team] : 0;
}
}  // namespace

void Console::writePendingResultLog() {
    if (!resultLogPending) return;
    if (quickLaunchMode && !resultLogWritten)
        writeResultLog(*this, numOfRankedPlayer > 1 ? RESULT_LOG_LIMIT : RESULT_LOG_ALONE_OR_HOST);
    resultLogPending = 0;
    resultLogWritten = 1;
}

void Console::startResultPhaseBy(int code) {
    resultPhase = 1;
    resultTimer = kResultPhaseSeconds;
    isLocalActorPlaced = 1;  // the camera takes the result view
    stopMusic();
    if (code == 0)
        announceFragLimit();
    else
        announceTimeLimit();
    endCode = code;
    endEventTimer = 0.0f;
    resultLogPending = 1;
    stage.isCeaseFire = 1;
}

void Console::checkLimits() {
    // An ended game starts no result phase (the last stage won ends with its limit still met).
    if (networkRole != 0 || resultPhase || gameEnded) return;
    // The retry page waits with the world stopped and the lost stage's time limit still met:
    // judging it again would start another result phase and open the page anew on YES.
    if (menuOpen && menuPage == MENU_PAGE_RETRY) return;
    const int progress = askHook(shellHooks.skirmishProgress);
    const bool skirmish = playKind == 0 && stage.mapNumber == progress;
    const int red = getTeamOfSlotBy(0);
    const int blue = getTeamOfSlotBy(1);
    const int redFrags = teamFragsOf(stage, red);
    const int blueFrags = teamFragsOf(stage, blue);
    const auto judgeTeams = [&] { winnerTeam = redFrags > blueFrags ? red : (redFrags < blueFrags ? blue : -1); };

    bool fragEnd = false;
    if (fragLimit > 0) {
        if (stage.isTeamGame) {
            if (redFrags >= fragLimit || blueFrags >= fragLimit) {
                judgeTeams();
                fragEnd = true;
            }
            if (skirmish && teamFragsOf(stage, localTeam) >= fragLimit) isSkirmishWon = 1;
        } else {
            if (numOfRankedPlayer > 0 && isPlayerSlot(rankOrder[0]) &&
                stage.actorPool[rankOrder[0]].frags >= fragLimit)
                fragEnd = true;
            if (skirmish && isPlayerSlot(localPlayerIndex) && stage.actorPool[localPlayerIndex].frags >= fragLimit)
                isSkirmishWon = 1;
        }
    }
    // A time-limit end never wins a skirmish stage.
    const bool timeEnd = timeLimit > 0 && stage.missionTime >= 60 * timeLimit;
    if (timeEnd && stage.isTeamGame) judgeTeams();
    if (fragEnd) startResultPhaseBy(0);
    if (timeEnd) startResultPhaseBy(1);
}

void Console::processSkirmishProgress() {
    if (!isSkirmishWon) return;
    const int progress = askHook(shellHooks.skirmishProgress);
    if (stage.mapNumber != progress) return;
    callHook(shellHooks.setSkirmishProgress, progress + 1);
    callHook(shellHooks.saveProfile);
}

bool Console::processResultPhase() {
    if (!(resultTimer > 0.0f)) return false;
    // The component tables are read again once a result phase, not every frame of it.
    if (!isResultDataRead) {
        stage.loadActorComponentInfoFrom("Data/Component.dat");
        isResultDataRead = 1;
    }
    if (playKind == 1 && networkRole == 0) {
        if (endEventTimer > kEndEventSeconds) {
            endEventTimer = 0.0f;
            if (endCode == 0)
                queueFragLimitEvent();
            else if (endCode == 1)
                queueTimeLimitEvent();
            else if (endCode == 2)
                queueServerEndEvent();
        } else {
            endEventTimer += frameTime;
        }
    }
    resultTimer -= frameTime;
    // A timer that lands on 0 exactly ends the phase too.
    if (resultTimer > 0.0f) return false;

    if (quickLaunchMode) {
        commands.menuRequest = 1;  // the launcher's game is left after this battle
        menuOpen = 0;
    }
    resultPhase = 0;
    endCode = -1;
    isLocalActorPlaced = 0;
    menuOpen = 0;
    hasUsedMenu = 0;
    resultTimer = 0.0f;
    spectatorPreset = -1;
    isResultDataRead = 0;
    stage.isCeaseFire = 0;
    stopRecording();
    stage.removeAllActors();
    if (viewMode >= 0 && viewMode < kCameraPresetCount) {
        workingCameraPresets[viewMode].pitch = 0.0f;
        workingCameraPresets[viewMode].yaw = 0.0f;
    }

    if (playKind == 0 && isSkirmishWon && stage.mapNumber == kLastSkirmishStage) {
        // The last stage won: the game is left at the end of this frame.
        gameEnded = 1;
        leaveTimer = 0.0f;
        return false;
    }

    if (isLadderGame) {
        ++ladderCharacter.games;
        addPlayStatistics();
    }
    resetScores();
    localRank = -1;
    resetMessageLogBy(60.0f);
    clearPendingEvents();

    if (playKind == 0) {
        resetTeamSlots();
        setLocalPlayerTeamBy(-1);
        // A lost stage offers a retry on the menu's own page; a won one goes back to the select.
        if (isSkirmishWon)
            commands.menuRequest = 1;
        else
            openMenuBy(3, 0);
        isSkirmishWon = 0;
        return true;
    }

    if (gameSettings.useCustomMaps != 1) {
        stage.missionTime = 0;
        stage.missionTimeFraction = 0.0f;
        freeCamera.position = stage.startPoint.position;
        freeCamera.pitch = stage.startPoint.pitch;
        freeCamera.yaw = stage.startPoint.yaw;
        playStageMusic();
    } else {
        if (mapCycleCount > 0) {
            mapCycleIndex = (mapCycleIndex + 1) % mapCycleCount;
            const MapCycleEntry& entry = mapCycle[mapCycleIndex];
            const MapCycleEntry& next = mapCycle[(mapCycleIndex + 1) % mapCycleCount];
            gameSettings.map = entry.map;
            nextMapIndex = next.map;
            nextGameType = next.gameType;
            stage.setGameTypeBy(entry.gameType);
        } else {
            // A joining station has no cycle: the host's status named what comes next.
            gameSettings.map = nextMapIndex;
            nextMapIndex = -1;
            if (nextGameType >= 0) stage.setGameTypeBy(nextGameType);
            nextGameType = -1;
        }
        mode = 1;
        modeFrameCount = 0;
    }

    savePlayerNames();
    stage.clearPlayerSetups();
    restorePlayerNames();
    isLocalActorTypeSet = 0;
    localTeam = -1;
    if (isPlayerSlot(localPlayerIndex)) {
        Actor& a = stage.actorPool[localPlayerIndex];
        if (!stage.isTeamGame) {
            joinRequested = 0;
            a.hasEntered = 0;
            setLocalPlayerTeamBy(-1);
        }
        a.frags = a.deaths = a.reportedFrags = a.reportedDeaths = 0;
        // The peers learn at once that this player has left its team with the round: one that
        // restarted first may have taken the old team again from what we sent before.
        statusRequests[localPlayerIndex].sendEntry = 1;
    }
    rankingPinned = 1;
    isSkirmishWon = 0;
    return true;
}

void Console::endGameByRequest() {
    if (networkRole == 1) {
        gameEnded = 1;
        leaveTimer = 0.0f;
        stopMusic();
        if (isPlayerSlot(localPlayerIndex)) queueLeftEventBy(localPlayerIndex);
        userEndedGame = 0;
        return;
    }
    if (gameEnded) return;
    gameEnded = 1;
    leaveTimer = kLeaveSeconds;
    stopMusic();
    userEndedGame = 1;
    if (playKind == 0) {
        announceUserEnd();
        return;
    }
    announceServerEnd();
    queueServerEndEvent();
    endCode = 2;
    endEventTimer = 0.0f;
}

void Console::processLeaving() {
    if (!gameEnded) return;
    leaveTimer -= frameTime;
    if (leaveTimer > 0.0f) return;
    if (!resultLogWritten && quickLaunchMode) {
        const bool alone = serverEndedGame || (userEndedGame && numOfRankedPlayer <= 1);
        writeResultLog(*this, alone ? RESULT_LOG_ALONE_OR_HOST : RESULT_LOG_OTHER);
        resultLogWritten = 1;
    }
    stopRecording();
    stopMusic();
    // A chat line whose entry has closed is dropped.
    if (chatMode != 0 && !textEntryActive) {
        chatMode = 0;
        closeGameTextEntry();
    }
    if (isLadderGame) addPlayStatistics();
    commands.menuRequest = 1;
}

void Console::processLadderReport() {
    if (!isLadderGame) return;
    ladderReportTimer -= frameTime;
    if (ladderReportTimer < 0.0f) addPlayStatistics();
}

void Console::addPlayStatistics() {
    if (isPlayerSlot(localPlayerIndex)) {
        Actor& a = stage.actorPool[localPlayerIndex];
        ladderCharacter.kills += a.frags - a.reportedFrags;
        ladderCharacter.deaths += a.deaths - a.reportedDeaths;
        ladderCharacter.points += a.points - a.reportedPoints;
        a.reportedFrags = a.frags;
        a.reportedDeaths = a.deaths;
        a.reportedPoints = a.points;
    }
    if (!gameEnded) callHook(shellHooks.submitLadderRecord);
    ladderReportTimer = kLadderReportSeconds;
}
