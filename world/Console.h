#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/Vector3.h"
#include "engine/ViewVolume.h"
#include "world/ConsoleFiles.h"
#include "world/Stage.h"
#include "world/TimeSync.h"

// One map of a network game's cycle.
struct MapCycleEntry {
    int32_t map{};
    int32_t gameType{};
    int32_t fragLimit{};
    int32_t timeLimit{};
};

// One camera preset: angles in tenths of a degree, the distance in world units, the kind
// (0 orbit, 1 fixed position) and whether each angle is absolute instead of added to the
// followed actor's own.
struct CameraPreset {
    float pitch{};
    float yaw{};
    float distance{};
    int32_t kind{};
    int32_t isPitchAbsolute{};
    int32_t isYawAbsolute{};
};
inline constexpr int kCameraPresetCount = 10;

// The free camera of the battle and the replay.
struct FreeCamera {
    int32_t isActive{};
    Vector3 position{};
    Vector3 direction{};
    Vector3 up{};
    float pitch{};  // tenths of a degree
    float yaw{};
};

// The per-frame commands the battle's input fills: the cursor pair, then the numbered values
// 1 to 49 (the 11th and the 43rd are selectors, -1 for none).
struct ConsoleCommands {
    int32_t frameCursorX{};
    int32_t frameCursorY{};
    int32_t fixedAltitude{};
    int32_t moveForward{};
    int32_t moveBackward{};
    int32_t stepLeft{};
    int32_t stepRight{};
    int32_t moveUp{};
    int32_t moveDown{};
    int32_t fireHeld{};
    int32_t firePressed{};
    int32_t booster{};
    int32_t weaponSlot{};  // 11th
    int32_t zoom{};
    int32_t showScore{};
    float pitchDelta{};
    float turnDelta{};
    int32_t zoomIn{};
    int32_t zoomOut{};
    int32_t cameraUp{};
    int32_t cameraDown{};
    int32_t cameraLeft{};
    int32_t cameraRight{};
    int32_t selectHead{};
    int32_t selectChest{};
    int32_t selectArm{};
    int32_t selectLeg{};
    int32_t selectBooster{};
    int32_t selectItem{};
    int32_t previousPart{};
    int32_t nextPart{};
    int32_t cameraReset{};
    int32_t menuRequest{};
    int32_t slowMotion{};
    int32_t skipRequest{};
    int32_t spare1{};
    int32_t spare2{};
    int32_t previousWeapon{};
    int32_t nextWeapon{};
    int32_t spare3{};
    int32_t spare4{};
    int32_t talk{};
    int32_t teamTalk{};
    int32_t help{};
    int32_t digitKey{};  // 43rd
    int32_t menuUp{};
    int32_t menuDown{};
    int32_t menuSelect{};
    int32_t menuBack{};
    int32_t nextPlayer{};
    int32_t nextPreset{};
};

// One line of the message log.
struct MessageLine {
    int32_t color{};  // 0 normal, 1 chat to all, 2 second team slot, 3 first team slot, 4 highlighted
    char text[256]{};
    float lifetime{};
};

// Per player slot: which battle messages are due for it.
struct StatusRequest {
    int32_t sendStatus{};  // a status message of this slot
    int32_t sendEntry{};   // a player entry message of this slot
    int32_t askEntry{};    // ask this player for its entry in the next own status message
    int32_t askEmblem{};   // ask this player for its emblem likewise
};
static_assert(sizeof(StatusRequest) == 16);

// One pending event per kind, sent by the battle one a pass.
struct EventQueue {
    int32_t hasPendingEvents{};
    struct {
        int32_t player{};
        char name[64]{};
        int32_t pending{};
    } connected;
    struct {
        int32_t player{};
        int32_t pending{};
    } left;
    struct {
        int32_t player{};
        char text[57]{};
        int32_t value{};
        int32_t pending{};
    } chat;
    struct {
        int32_t player{};
        int32_t team{};
        char name[64]{};
        int32_t pending{};
    } joinedTeam;
    struct {
        int32_t player{};
        int32_t team{};
        char name[64]{};
        int32_t pending{};
    } changedTeam;
    int32_t serverEndPending{};
    int32_t fragLimitPending{};
    int32_t timeLimitPending{};
    // Slots of the cheat and countdown messages: they keep their place in the sending order,
    // though nothing in a battle queues them.
    struct {
        int32_t player{};
        int32_t code{};
        int32_t pending{};
    } cheat;
    int32_t countdownPending{};
};

// The root object of a running game: the frame timer, the render queue, the world, the mode
// machine and everything the battle runtime keeps between frames. One exists for the run.
struct BattleMessage;

class Console {
public:
    static constexpr int kViewVolumeMemorySize = 2000000;
    static constexpr int kMapCycleSize = 100;
    static constexpr int kAutoPlayListSize = 100;
    static constexpr int kTeamSlotCount = 5;
    static constexpr int kMessageLineCount = 5;
    static constexpr int kPlayerNameSize = 17;

    Console();
    virtual ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Play start and mode dispatch (Console.cpp)
    void startPlayBy(int role, int kind);
    void setStageNameBy(const char* name);
    int processMode();
    void clearCommands();
    float updateFrameTime();
    void readHelpText();

    // Loading process (ConsoleLoading.cpp)
    int processLoadingMode();
    void openAutoPlayFile();
    void sendHostStatus();
    int waitForStageInfo();

    // The drivers of modes 3 and 4, through the battle runtime's table (BattleRuntime.cpp)
    int processShowroomMode();
    int processAutoPlayMode();

    // Message log, centre message, announcements and music (ConsoleMessages.cpp)
    void resetMessageLogBy(float lifetime);
    void addMessageBy(int color, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void ageMessagesBy(float frameSeconds);
    void setCenterMessageBy(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void announceConnectedBy(int player);
    void announceLeftBy(int player);
    void announceJoinBy(int type, int team);
    void announceTeamChangeBy(int type, int team);
    void announceServerEnd();
    void announceUserEnd();
    void announceFragLimit();
    void announceTimeLimit();
    void announceCheatBy(int player, int entry);
    void announceKillBy(int victim, int killer);
    void announceConnectionLost();
    void announceUnstableNetwork();
    void playStageMusic();

    // Chat, macros and cheat phrases (ConsoleChat.cpp)
    void showChatBy(int player, const char* text, int team);
    int expandChatMacroBy(const char* text, char* out);
    void readChatMacros();
    void writeChatMacros();
    int checkCheatPhraseBy(int player, const char* text);

    // Event queue (ConsoleEvents.cpp)
    void clearPendingEvents();
    void queueConnectedEventBy(int player, const char* name);
    void queueLeftEventBy(int player);
    void queueChatEventBy(int player, const char* text, int value);
    void queueJoinTeamEventBy(int player, int team, const char* name);
    void queueChangeTeamEventBy(int player, int team, const char* name);
    void queueServerEndEvent();
    void queueFragLimitEvent();
    void queueTimeLimitEvent();

    // Team slots and ranking (ConsoleTeams.cpp)
    void resetTeamSlots();
    int findTeamSlotBy(int team) const;
    int getTeamSlotBy(int team);
    int getTeamOfSlotBy(int slot) const;
    void resetScores();
    void electKing();
    // The stations in the game, a bit per player slot.
    uint32_t activeStationMask() const;
    Actor* getLeaderActorPtr();

    // Local player set-up and hangar preview (ConsoleLocalPlayer.cpp)
    void setLocalPlayerNameBy(const char* name);
    void setLocalPlayerCharacterBy(int index);
    void setLocalPlayerTeamBy(int team);
    void setLocalPlayerHeadBy(int index);
    void setLocalPlayerChestBy(int index);
    void setLocalPlayerArmBy(int index);
    void setLocalPlayerLegBy(int index);
    void setLocalPlayerBoosterBy(int index);
    void setLocalPlayerItemBy(int slot, int index);
    void setLocalPlayerPartBy(int part, int index);  // part 0-4: head, chest, arm, leg, booster
    void setLocalPlayerBy(const char* name, int character, int team, int head, int chest, int arm, int leg,
                          int booster, int item0, int item1, int item2, int item3, int item4, int item5);
    void savePlayerNames();
    void restorePlayerNames();
    // The preview's turn: while the right button is held, the pointer's offset from the centre
    // of a width x height view sets the turn angle (less the given angle) and the pitch.
    void dragPreviewBy(int angle, int width, int height);
    float previewPitchBy(int height) const;
    // Re-creates the local actor keeping its pose and shows the weapon of an item slot (-1 the
    // current one).
    void respawnPreviewActorBy(int itemSlot);
    // Draws the local mech with a light of its own, one part (0-7; -1 none) lit and the rest as
    // ghosts, after the drag turn and one actor step.
    void renderPreviewBy(const Vector3& eye, const Vector3& target, const Vector3& up, int highlighted, int angle,
                         int width, int height);

    // Names for the texts: an actor's and an actor type's name, a team colour slot's name and a
    // cheat phrase in the current language; empty outside their tables.
    const char* actorNameOf(int actor) const;
    const char* actorTypeNameOf(int type) const;
    const char* teamColorNameOf(int slot) const;
    const char* cheatPhraseOf(int entry) const;

    // Battle frame, logic, input and drawing (battle/ConsoleGameMode.cpp, battle/ConsoleInput.cpp,
    // battle/ConsoleGameLogic*.cpp, battle/ConsoleRender.cpp)
    int processGameMode();  // one battle frame; the next mode
    void processGameMode_init();
    void readGameInput();
    void processGameLogic();
    void renderGameMode();

    // Steps of the logic frame (battle/ConsoleGameLogic*.cpp): a joining station takes the slot
    // the host gave it; the player joins and is placed at a start point (the first point from a
    // random one that no living mech stands within radiusFactor of its radius, -1 when the map
    // has none); the computer mechs of a mission come back; the network records are read and
    // sent; chat; the link's health; the countdowns; the ranking.
    void takePlayerSlot();
    void processJoining();
    void placeLocalActor();
    int chooseStartPointBy(float radiusFactor);
    void processMissionRespawns();
    void receiveBattleMessages();
    void sendBattleMessages();
    void processChat();
    void checkNetworkHealth();
    void processCountdown();
    void processRestartCountdown();
    void rerankPlayers();

    // The end of a battle (battle/ConsoleBattleEnd.cpp): the result phase with what follows it
    // (true when it ended the frame), the frag and time limits, skirmish progress, ending by
    // request, leaving, the ladder statistics and the result log.
    bool processResultPhase();
    void checkLimits();
    void startResultPhaseBy(int code);
    void processSkirmishProgress();
    void endGameByRequest();
    void processLeaving();
    void processLadderReport();
    void addPlayStatistics();
    void writePendingResultLog();

    // HUD (battle/ConsoleHud*.cpp) on the 640 x 480 virtual screen over the 2D projection: the
    // pieces in drawing order, the drawing operations and each piece.
    void drawHudBy(uint32_t pieces);
    void fillRectBy(int left, int top, int right, int bottom);
    void drawIconBy(int x, int y, int cell);
    void drawLevelBadgeBy(int level, int x, int y);
    void drawEmblemBy(int type, int x, int y);
    void drawPlayerMarkers();
    void drawLockOnMarkers();
    void drawStatusPanel();
    void drawRankingBoard();
    void drawMessageLog();
    void drawChatLine();
    void drawFrameRate();
    void drawHelpPage();
    void drawStartPrompt();
    void drawTeamBar();
    void drawLimitCounters();
    void drawResultBanner();
    void drawCameraTarget();
    void drawSpectatorPreset();
    void drawCenterMessage();
    void drawRecordingSign();
    // An unread mission message keeps the message box open for its time; then it counts as
    // read and the next one, or the message log, shows.
    void ageMissionMessagesBy(float seconds);
    // The texture of an item's snapshot picture, looked up once and kept; -1 when there is none.
    int itemSnapshotTextureBy(int itemIndex);

    // In-game menu (battle/ConsoleMenu.cpp, battle/ConsoleMenuDraw.cpp)
    void openMenuBy(int page, int item);
    // The TEAM page, on the team chosen last or else on the team with fewer members.
    void openTeamPage();
    void processMenu();
    void drawMenu();
    void drawPanelBy(int x1, int y1, int x2, int y2);

    // In-game menu and camera

    // Battle camera (battle/ConsoleCamera.cpp), steps of the logic frame: the camera actor and
    // the controls of the local mech or the free camera; the chase view's actor; the
    // spectator's choice of player and preset; where the camera is and what it looks at.
    void controlCamera();
    void markChaseSubject();
    void chooseSpectatorView();
    void placeCamera();

    // Battle messages and replay
    // The receiver (battle/ConsoleReceive.cpp, battle/ConsoleReceiveEvents.cpp): one received or
    // replayed record from a player slot. What a slot may say is checked (a station speaks for
    // its own slot, the host alone for the game), every index is bounded, and a message with a
    // bad field changes nothing.
    void receiveBattleMessageBy(int sender, int length, const uint8_t* message);
    void receiveActorStateBy(int sender, const BattleMessage& message);
    void receiveStatusBy(int sender, const BattleMessage& message);
    void receivePlayerEntryBy(int sender, const BattleMessage& message);
    void receiveGameEventBy(int sender, const BattleMessage& message);    // types 3, 4, 5, 13
    void receivePlayerEventBy(int sender, const BattleMessage& message);  // types 6-11
    void receiveEmblemBy(int sender, const BattleMessage& message);
    void receiveItemTimersBy(int sender, const BattleMessage& message);
    // The senders (battle/ConsoleSend.cpp, battle/ConsoleSendEvents.cpp): each hands one record
    // to the packet channel, counts it and, while recording, appends it with the local slot.
    void sendStatusBy(int slot);
    void sendPlayerEntryBy(int slot);
    void sendActorStateBy(int actor);
    void sendEvents();
    void sendEmblemBy(int slot);
    void sendItemTimers();
    void sendBattleMessage(BattleMessage& message);
    // Recording (battle/ConsoleRecording.cpp): a name of 1-16 bytes, or null for the next free
    // "AutoPlay%03d"; an unusable name records nothing. A running recording is closed first.
    void startRecordingBy(const char* name);
    void stopRecording();
    // One record of the auto-play file while recording.
    void appendAutoPlayRecordBy(int slot, int length, const uint8_t* message);

    // Showroom (battle/ConsoleShowroom.cpp): one frame of mode 3, a viewer for the mech of slot
    // 0 driven by the keyboard and mouse directly, with an orbit camera and part cycling; 3 to
    // stay, 0 to leave. Its steps: the keys and the cursor into the commands, the camera's
    // angles and distance, the reset of the view, the part and item changes, the camera's
    // placement, the drawing.
    int runShowroomFrame();
    void readShowroomInput();
    void turnShowroomCamera(float frameSeconds);
    void resetShowroomView();
    void cycleShowroomPartsBy(int step);
    void placeShowroomCamera(float frameSeconds);
    void renderShowroom();

    // Station and play kind
    int32_t networkRole{};  // 0 hosting or alone, 1 joining; -1 before the first play
    int32_t playKind{};     // 0 single player, 1 network, 2 showroom, 3 auto-play; -1 before the first play

    // Frame timing
    TimeSync timeSync;
    float frameTime{};  // mean of the last ten deltas
    float frameTimeRing[10]{};
    int32_t frameTimeIndex{};

    // Render queue and its block
    ViewVolume viewVolume;
    alignas(std::max_align_t) unsigned char viewVolumeMemory[kViewVolumeMemorySize];
    int32_t renderMode{};

    // Map cycle and auto-play list
    MapCycleEntry mapCycle[kMapCycleSize]{};
    int32_t mapCycleCount{};
    int32_t mapCycleIndex{};
    int32_t isWaitingForStageInfo{};
    int32_t nextMapIndex{};
    int32_t nextGameType{};
    char autoPlayList[kAutoPlayListSize][64]{};
    int32_t autoPlayCount{};
    int32_t autoPlayIndex{};
    int32_t autoPlayVersion{};
    // The round of the list being played (as many files as it lists): the seconds they were
    // shown, how many have ended, and whether the viewer skipped one. A round too short to be
    // worth its loadings is not played again.
    float autoPlayRoundSeconds{};
    int32_t autoPlayRoundFiles{};
    int32_t autoPlayRoundSkipped{};
    char stageName[256]{};

    // World
    Stage stage;
    int32_t isStageLoaded{};
    int32_t stageBattleValue{};
    int32_t isLadderGame{};
    int32_t crosshairTextureId{};

    // Cameras
    int32_t cameraMode{};
    FreeCamera freeCamera{};
    Vector3 freeCameraMove{};  // the free flight of this frame, taken by the camera's placement
    CameraPreset cameraPresets[kCameraPresetCount]{};         // the constant set
    CameraPreset workingCameraPresets[kCameraPresetCount]{};  // the set in use, turned by the mouse
    int32_t cameraOption{};
    float resultViewSide{};  // turn added to the result view's yaw, kept while that side stays clear

    // Mode machine
    int32_t mode{};  // 1 loading, 2 game, 3 showroom, 4 auto-play; 0 leaves the stage
    int32_t loadingStep{};
    int32_t modeFrameCount{};

    // Battle clocks and send timers
    int32_t playTime{};
    float playTimeFraction{};
    float messageBoxTimer{};
    float ladderReportTimer{};
    float statusTimer{};
    float resendTimer{};
    float entryTimer{};

    // Spectating: the followed player and the two cycling clocks, held by the spectator's choice
    int32_t followedPlayer{};  // -1 none
    float followTimer{};
    float presetTimer{};
    int32_t followHold{};
    int32_t presetHold{};

    // Replay file and recording
    FILE* autoPlayFile{};
    // A replay file's read buffer, so opening one allocates none.
    char autoPlayBuffer[4096]{};
    int32_t isRecording{};
    char recordName[64]{};  // the file name below "AutoPlay" being recorded
    float autoPlayClock{};
    float playbackClock{};  // replay time reached by playback
    int32_t sentMessageCount{};
    int32_t receivedMessageCount{};

    // Chat macros and team slots
    char chatMacros[kChatMacroCount][kChatMacroSize]{};
    int32_t teamSlots[kTeamSlotCount]{};

    // Stage-information wait and limits
    float stageInfoWaitTime{};
    int32_t waitValue[5]{};
    int32_t fragLimit{};
    int32_t timeLimit{};  // minutes
    int32_t endCode{};  // why the battle ended: 0 frag limit, 1 time limit, 2 the host ended it; -1 not ended

    // Battle results and flags
    int32_t isLocalActorPlaced{};   // the local actor was placed in the current battle
    int32_t isLocalActorTypeSet{};
    int32_t joinRequested{};
    int32_t hasUsedMenu{};          // the menu key was pressed since the battle began
    int32_t rankingPinned{};
    int32_t menuOpen{};
    int32_t menuPage{};             // 0 MENU, 1 TEAM, 2 file name, 3 RETRY, 4 QUIT
    int32_t menuItem{};
    float menuTimer{};              // seconds since the page opened; input from 0.25 s on
    int32_t chatMode{};             // 0 none, 1 chat to all, 2 team chat
    float chatGuardTimer{};         // menu and chat keys ignored while positive
    int32_t hiddenMessageBox{};
    int32_t screenshotMode{};
    int32_t viewMode{};             // 1 cockpit, 2 chase, 3 far, 9 results
    int32_t requestedViewMode{};
    int32_t spectatorPreset{};      // camera preset 0-9 of the spectator, -1 free flight
    int32_t playbackCameraHold{};   // the replay's free camera held
    Vector3 lookAtPoint{};
    int32_t resultPhase{};
    float resultTimer{};
    int32_t gameEnded{};
    float leaveTimer{};
    int32_t serverEndedGame{};      // the host's end event arrived
    int32_t isSkirmishWon{};
    float sendTimer{};
    float noSendTimer{};            // time without send permission
    float gapIndicatorTimer{};

    // Battle logic: joining and placing, the start countdown, the end of a battle
    int32_t spawnRequested{};       // place the local actor in this frame
    float autoSpawnTimer{};         // time a player with a team has spent without an actor
    int32_t helpShown{};
    float countdownTimer{};         // the start countdown, 3 s
    int32_t countdownShown{};       // its whole second last announced
    float restartCountdown{};       // the restart countdown a received message starts, 5 s
    float endEventTimer{};          // the host repeats the end event every 0.5 s
    int32_t winnerTeam{};           // team games: the team with more frags, -1 a draw
    int32_t isResultDataRead{};     // the component tables were read again for this result phase
    int32_t isPaused{};             // the world stands still (replay and showroom only)

    // Networked-battle check data

    // Local player set-up
    float previewTurnAngle{};
    int32_t localPlayerIndex{};  // player slot, actor type and actor of this station; -1 none
    float emblemUpdateTimer{};
    int32_t isEmblemLoaded{};  // once a play: the local emblem was loaded and its sending began
    int32_t isLevelApplied{};  // once a play: the local actor took the pilot's level and points
    int32_t preferredTeam{};   // team chosen last in network play, -1 none
    int32_t emblemSpare{};
    char localPlayerName[kPlayerNameSize]{};
    int32_t localCharacterIndex{};
    int32_t localTeam{};
    int32_t localLevel{};
    int32_t localExperience{};
    int32_t localPartIndex[5]{};
    int32_t localItemIndex[6]{};
    // Paint by part x 2 + zone: hue in degrees, saturation and value 0-1.
    float localPaintHue[10]{};
    float localPaintSaturation[10]{};
    float localPaintValue[10]{};
    int32_t hudValue[2]{};
    char playerNameList[Stage::kPlayerCount][64]{};

    // Ranking
    int32_t rankOrder[Stage::kPlayerCount]{};
    int32_t rankOfPlayer[Stage::kPlayerCount]{};
    int32_t numOfRankedPlayer{};
    int32_t localRank{};
    int32_t teamMemberCount[2]{};
    int32_t spectatorCount{};
    uint32_t countedStations{};  // the stations in the game when the counts above were made

    // Message log and centre message
    MessageLine messageLog[kMessageLineCount]{};
    int32_t messageWriteCount{};
    int32_t messageReadCount{};
    float messageLifetime{};
    float centerMessageTimer{};
    char centerMessage[256]{};

    // Status requests and events
    StatusRequest statusRequests[Stage::kPlayerCount]{};
    EventQueue events{};
    int32_t itemTimersReceived{};  // the first item timers message of the battle was applied

    // Hangar preview drag
    int32_t previewDragX{};
    int32_t previewDragY{};

    // Commands
    ConsoleCommands commands{};

    // HUD: how long the first unread mission message has shown; the snapshot pictures of the
    // items by item number, 0 not yet looked up, -1 none
    float missionMessageClock{};
    int32_t itemSnapshotTexture[kComponentTableCapacity]{};

    // Help text
    char helpText[kHelpLineCount][kHelpLineSize]{};
};

// The game's one Console, made by game initialisation.
extern Console* console;
