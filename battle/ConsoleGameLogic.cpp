// One battle frame's logic after the input has been read, in its fixed order: who plays and
// where, the world update, the messages to and from the other stations, the countdown, the
// end of the battle, the camera, chat, the link's health and leaving.
#include <cmath>

#include "battle/BattleTimes.h"
#include "battle/GameMenu.h"
#include "battle/ResultLog.h"
#include "engine/GlWindow.h"
#include "engine/SoundTable.h"
#include "net/LadderCharacter.h"
#include "net/PacketChannel.h"
#include "world/Console.h"

namespace {
constexpr float kZoomSpeed = 180.0f;  // degrees a second
constexpr float kNarrowestFov = 10.0f;
constexpr float kWidestFov = 60.0f;
constexpr float kAutoSpawnSeconds = 10.0f;
constexpr float kEmblemTextureDelay = 5.0f;
constexpr float kSlowMotion = 0.05f;
constexpr float kSlowMotionSeconds = 2.0f;
constexpr float kMessageBoxSeconds = 5.0f;
constexpr int kSoundCountdown = 9;
constexpr int kSoundFirst = 15;
constexpr int kSoundFight = 23;
constexpr int kSoundLevelUp = 24;

bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

// A chat line, or the name of a recording on the menu's page for it, is being typed.
bool isTypingLine(const Console& c) { return c.chatMode != 0 || (c.menuOpen && c.menuPage == MENU_PAGE_FILE_NAME); }
}  // namespace

void Console::processGameLogic() {
    ConsoleCommands& c = commands;
    writePendingResultLog();
    if (isStageLoaded == 0) {
        mode = 1;
        modeFrameCount = 0;
        return;
    }

    // The help page: its key toggles it; the menu key and fire only close it.
    if (c.help) helpShown = helpShown ? 0 : 1;
    if (c.menuRequest && helpShown) {
        helpShown = 0;
        c.menuRequest = 0;
    }
    if (helpShown && c.firePressed) helpShown = 0;

    // A line typed to the chat or as a recording's name, when the frame began.
    const bool wasTyping = isTypingLine(*this);

    // The in-game menu; the menu key only opens it while the game goes on.
    const bool hasLocal = isPlayerSlot(localPlayerIndex);
    Actor* local = hasLocal ? &stage.actorPool[localPlayerIndex] : nullptr;
    if (menuOpen) {
        processMenu();
    } else if (c.menuRequest && !gameEnded) {
        playSoundBy(kSoundCountdown, 100);
        const bool entered = local && local->hasEntered;
        if (!hasUsedMenu || (playKind == 0 && joinRequested && !entered)) {
            rankingPinned = 0;
            hasUsedMenu = 1;
        }
        openMenuBy(0, entered ? 4 : 0);
        c.menuRequest = 0;
    }
    // A request the menu left standing ends the game.
    if (c.menuRequest) {
        endGameByRequest();
        c.menuRequest = 0;
    }

    if (local && !isLevelApplied) {
        local->level = local->shownLevel = localLevel;
        local->points = local->reportedPoints = localExperience;
        isLevelApplied = 1;
    }

    // The emblem goes out to the others once a play; its texture follows a little later.
    if (playKind == 1 && !isEmblemLoaded && hasLocal) {
        ActorType& type = stage.actorType[localPlayerIndex];
        stage.loadEmblemBy(localPlayerIndex);
        type.isEmblemChanged = 1;
        type.emblemSendPosition = 0;
        emblemUpdateTimer = kEmblemTextureDelay;
        isEmblemLoaded = 1;
    } else if (emblemUpdateTimer > 0.0f) {
        emblemUpdateTimer -= frameTime;
        if (emblemUpdateTimer < 0.0f) {
            stage.updateEmblemTexture();
            emblemUpdateTimer = 0.0f;
        }
    }

    takePlayerSlot();
    processJoining();
    local = isPlayerSlot(localPlayerIndex) ? &stage.actorPool[localPlayerIndex] : nullptr;

    // A player with a team who stays out of the battle is placed after a while.
    if (local && localTeam >= 0 && !stage.isActorUsedBy(localPlayerIndex) && chatMode == 0 && !resultPhase &&
        !gameEnded) {
        autoSpawnTimer += frameTime;
        if (autoSpawnTimer >= kAutoSpawnSeconds) {
            autoSpawnTimer = 0.0f;
            spawnRequested = 1;
        }
    } else {
        autoSpawnTimer = 0.0f;
    }

    // A fallen commander of a platoon comes back at once.
    const bool commanderDown = local && stage.isPlatoon && stage.isActorUsedBy(localPlayerIndex) &&
                               local->lifeState == LIFE_DEAD && local->isCommander;
    if (spawnRequested || commanderDown) placeLocalActor();
    processMissionRespawns();

    controlCamera();

    float fov = glWindowGetFov();
    if (c.zoom) {
        fov -= frameTime * kZoomSpeed;
        if (fov < kNarrowestFov) fov = kNarrowestFov;
    } else {
        fov += frameTime * kZoomSpeed;
        if (fov > kWidestFov) fov = kWidestFov;
    }
    glWindowSetFovBy(fov);

    if (!gameEnded) {
        const int phaseBefore = resultPhase;
        receiveBattleMessages();
        // A result phase the host's event started writes its log like the host's own.
        if (!phaseBefore && resultPhase) {
            resultLogPending = 1;
            stage.isCeaseFire = 1;
        }
    }
    // The host's status named another map.
    if (mode == 1) return;

    // After a frag-limit end the last mech to fall explodes in slow motion for a moment.
    float step = frameTime;
    const Actor* fallen = stage.actorPool.isUsed(stage.lastKilledActorIndex)
                              ? &stage.actorPool[stage.lastKilledActorIndex]
                              : nullptr;
    const bool timeLimitEnd = timeLimit > 0 && stage.missionTime >= 60 * timeLimit;
    if (resultPhase && !timeLimitEnd && kResultPhaseSeconds - resultTimer < kSlowMotionSeconds && fallen &&
        fallen->lifeState == LIFE_DESTROYED)
        step = frameTime * kSlowMotion;

    // The menu holds a single-player battle still.
    if (!isPaused && !(menuOpen && playKind == 0)) {
        markChaseSubject();
        stage.animateBackgroundBy(step);
        stage.processActors(step);
        // The battle is over: nothing flies any more.
        if (resultPhase || gameEnded) stage.clearBullets();
        stage.processBullets(step);
        stage.processEffects(step);
        stage.processItemStateBy(step);
        stage.processDynamicLights();
        stage.processObjects(step);
        stage.processSceneBy(step);
        if (!isLocalActorPlaced) chooseSpectatorView();
    }

    for (int slot = 0; slot < stage.actorPool.count; ++slot) {
        Actor& a = stage.actorPool[slot];
        if (!a.killPending) continue;
        announceKillBy(slot, a.lastAttacker);
        a.killPending = 0;
    }
    ageMessagesBy(frameTime);
    ageMissionMessagesBy(frameTime);
    if (c.showScore) messageBoxTimer = kMessageBoxSeconds;

    if (local && stage.isActorUsedBy(localPlayerIndex) && local->isAlive() && local->noticeClock == 0.0f)
        setCenterMessageBy("%s", local->noticeText);

    processCountdown();

    if (local && isLadderGame && local->level != local->shownLevel) {
        local->shownLevel = local->level;
        setCenterMessageBy("LEVEL UP!");
        playSoundBy(kSoundLevelUp, 100);
    }

    if (stage.statusLine[0] != '\0') {
        setCenterMessageBy("%s", stage.statusLine);
        stage.statusLine[0] = '\0';
    }

    rerankPlayers();
    if (isRecording) autoPlayClock += frameTime;
    sendBattleMessages();

    if (processResultPhase()) return;
    checkLimits();
    processSkirmishProgress();

    placeCamera();
    processChat();
    // A line being typed guards the menu and chat keys, and so does the frame its entry ended
    // in: the Return or Escape that ended it is still down for a frame or more, however long.
    if (wasTyping || isTypingLine(*this)) chatGuardTimer = 0.1f;
    processLadderReport();
    if (playKind == 1) checkNetworkHealth();
    processRestartCountdown();
    processLeaving();
    ++modeFrameCount;
}

void Console::processCountdown() {
    if (!(countdownTimer > 0.0f)) return;
    countdownTimer -= frameTime;
    if (countdownTimer >= 0.0f) {
        const int second = static_cast<int>(countdownTimer);
        if (second == countdownShown) return;
        countdownShown = second;
        static constexpr const char* kTexts[] = {"HANA!", "DOOL!", "SET!"};
        if (second >= 0 && second <= 2) setCenterMessageBy("%s", kTexts[second]);
        playSoundBy(kSoundCountdown, 100);
        return;
    }
    countdownTimer = 0.0f;
    setCenterMessageBy("FIGHT!");
    playSoundBy(kSoundFight, 100);
}

void Console::rerankPlayers() {
    // A station arrives here with its first record and goes when its link does, whatever it
    // said: the spectators are counted again then, as when a message changed the players.
    if (!stage.isPlayerListChanged && activeStationMask() == countedStations) return;
    const int before = localRank;
    electKing();
    if (isPlayerSlot(localPlayerIndex) && pnIsPeerActive(localPlayerIndex) && rankOfPlayer[localPlayerIndex] == 1 &&
        (before > 1 || (stage.isKingOfTheHill && before != 1)))
        playSoundBy(kSoundFirst, 100);
    stage.isPlayerListChanged = 0;
}

void Console::processRestartCountdown() {
    if (!(restartCountdown > 0.0f)) return;
    const int before = static_cast<int>(restartCountdown);
    restartCountdown -= frameTime;
    if (restartCountdown > 0.0f) {
        if (static_cast<int>(restartCountdown) != before) playSoundBy(kSoundCountdown, 100);
        return;
    }
    if (isPlayerSlot(localPlayerIndex) && stage.isActorUsedBy(localPlayerIndex) &&
        stage.actorPool[localPlayerIndex].team >= 0)
        spawnRequested = 1;
    resultTimer = 0.0f;
    resultPhase = 0;
    stopRecording();
    isResultDataRead = 0;
    stage.isCeaseFire = 0;
    if (isLadderGame) {
        ++ladderCharacter.games;
        addPlayStatistics();
    }
    for (int i = 0; i < stage.numOfItemPoint && i < kItemPointCapacity; ++i) {
        stage.itemPoint[i].state = 0;
        stage.itemPoint[i].timer = 0.0f;
    }
    for (int p = 0; p < Stage::kPlayerCount; ++p) {
        Actor& a = stage.actorPool[p];
        a.frags = a.deaths = a.reportedFrags = a.reportedDeaths = 0;
        a.playSeconds = 0;
        a.playFraction = 0.0f;
    }
    stage.clearTeamFrags();
    electKing();
    localRank = -1;
    resetMessageLogBy(60.0f);
    clearPendingEvents();
    stage.missionTime = 0;
    stage.missionTimeFraction = 0.0f;
    restartCountdown = 0.0f;
    playSoundBy(kSoundLevelUp, 100);
}
