#pragma once
#include <cstdint>

#include "platform/window/Window.h"

// The program entry, the main window with its procedure and timers, the main loop and
// the way the program ends.
enum ExitModeValue {
    EXIT_QUIT = 0,
    EXIT_RESTART = 1,
    EXIT_PATCH = 2,
    EXIT_ENDING = 99,
};

// The process's exit status. Every quit the player or a finished game asks for ends with 0;
// an end caused by an error says which kind. (Terminations through the error reporters exit
// with 1 on their own, a missing or damaged start-up table with 255.)
enum ProcessExitCode {
    EXITCODE_QUIT = 0,
    EXITCODE_TERMINATION = 1,
    EXITCODE_STARTUP_FAILED = 2,  // no display, no window, no render device, no input
    EXITCODE_ALREADY_RUNNING = 3,
    EXITCODE_NO_SERVER_SELECTION = 4,
    EXITCODE_STARTUP_TABLE = 255,
};
// What the process ends with; error paths set it before they close the program.
extern int processExitCode;

// Window timers and their periods in milliseconds.
enum WindowTimer : unsigned {
    LobbyGameTimer = 666,
    LobbyLadderTimer = 4444,
    IdleTimer = 777,
    JoinTimer = 888,
};
inline constexpr uint32_t kLobbyGameTimerPeriod = 60000;
inline constexpr uint32_t kLobbyLadderTimerPeriod = 30000;
inline constexpr uint32_t kIdleTimerPeriod = 60000;
inline constexpr uint32_t kJoinTimerPeriod = 2000;
inline constexpr int kJoinTimerTickLimit = 30;

// Lobby socket notifications: the game-server and the ladder-server link.
inline constexpr unsigned kGameServerSocketMessage = 1034;
inline constexpr unsigned kLadderServerSocketMessage = 1036;
// The lobby client's channel numbers of the two links.
inline constexpr int kGameChannel = 100;
inline constexpr int kLadderChannel = 101;

extern int language;  // 1 Korean, 2 English
extern platform::Window* mainWindow;
extern int ExitMode;
extern int textEntryActive;
extern int deviceCreated;

// Flags the lobby screens poll, set from the lobby client's replies.
extern int lobbyReplyResult;
extern int roomListDone;
extern int ladderRoomListDone;
extern int lobbyNoticeKind;
extern int rankingPageDone;
extern int accountReplyDone;

// The join timer: ticks so far (the lobbies reset it when they start the timer) and its outcome.
extern int joinTimerTicks;
extern int joinSessionFound;
extern int joinTimedOut;

// Returns 1 after the main loop ended, 0 when start-up failed or another instance runs
// (processExitCode then says which).
int WinMain(const char* commandLine);
// Its two halves: the start-up up to the first pass (1 ready, 0 failed), and one pass of the
// main loop (false once the quit message has come).
int startGame(const char* commandLine);
bool mainLoopPass();

// Called with the exit code just before the process ends without unwinding; a test running
// the game in its own process reports its own failures through it.
extern void (*processEndHook)(int exitCode);

intptr_t mainWindowProc(platform::Window* window, unsigned message, uintptr_t wParam, intptr_t lParam);
void postQuit(int exitMode);
// For a menu entry or handler slot that has nothing to do.
void noOperation();

// 1 Korean, 2 English, from a locale name such as "ko_KR.UTF-8".
int languageFromLocale(const char* localeName);

// What the closing window starts for an exit mode: the id of a program it started, else -1
// (EXIT_QUIT and unknown modes start nothing; the ending video plays before it returns).
int runExitMode(int exitMode);

// The flags of one lobby socket notification other than a close.
void applyLobbyStatuses(unsigned message, const struct LobbyStatuses& statuses);
