/*
 * Runs the program from start-up to process end: startGame checks for another instance and opens
 * the window, mainLoopPass hands queued messages to mainWindowProc and then ticks the game, and
 * the window's messages drive the timers, the lobby links and the shutdown. Lobby replies and join
 * results are left in global flags for the screens to read. To quit, postQuit stores the exit mode
 * and posts a close message; the close case cleans up and destroys the window, and the destroy
 * case acts on the mode and ends the process. An error reaches the exit status through
 * processExitCode.
 */
#include "shell/MainWindow.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <cstring>

#include "engine/GL.h"
#include "engine/Video.h"
#include "platform/base/Counter.h"
#include "platform/base/MessageBox.h"
#include "platform/base/PatchToken.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryStore.h"
#include "platform/window/InstanceLock.h"
#include "platform/window/SystemLocale.h"
#include "shell/CommandLine.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"

int language = 2;
platform::Window* mainWindow = nullptr;
int ExitMode = EXIT_QUIT;
int textEntryActive = 0;
int deviceCreated = 0;
int processExitCode = EXITCODE_QUIT;

int lobbyReplyResult = 0;
int roomListDone = 0;
int ladderRoomListDone = 0;
int lobbyNoticeKind = 0;
int rankingPageDone = 0;
int accountReplyDone = 0;

int joinTimerTicks = 0;
int joinSessionFound = 0;
int joinTimedOut = 0;

namespace {
constexpr int kLobbyGameKeepAlive = 23;
constexpr int kLobbyLadderKeepAlive = 24;

// The failure code is passed in because it differs between the two servers, while 102 and 103 mean
// the same for both. Any other status gives 0.
int replyResult(int status, int failed) {
    if (status == failed) return 4;
    if (status == 102) return 1;
    if (status == 103) return 3;
    return 0;
}

void onJoinTimer(platform::Window* window) {
    callHook(shellHooks.enumSessions);
    ++joinTimerTicks;
    // The limit is tested before the session check, so the 31st tick gives up without asking
    // again. With ticks 2000 ms apart that is about 62 seconds after the start.
    if (joinTimerTicks > kJoinTimerTickLimit) {
        joinTimedOut = 1;
    } else if (askHook(shellHooks.keepFirstSession)) {
        joinSessionFound = 1;
    } else {
        return;  // nothing yet: wait for the next tick
    }
    // Reached on success and on timeout alike. The timer is stopped before the lobby is told, and
    // the lobby tells the two outcomes apart by joinSessionFound and joinTimedOut.
    platform::killTimer(window, JoinTimer);
    if (screenState == SCREEN_ONLINE_LOBBY)
        callHook(shellHooks.onlineLobbyOnJoinTimer);
    else
        callHook(shellHooks.arenaLobbyOnJoinTimer);
}

void onTimer(platform::Window* window, unsigned id) {
    switch (id) {
    case LobbyGameTimer:
        // The timer may fire in any state; the keep-alive request goes out only while the hosting
        // state is 2.
        if (askHook(shellHooks.lobbyHostingState) == 2)
            callHook(shellHooks.sendLobbyRequest, kLobbyGameKeepAlive, kGameChannel);
        break;
    case LobbyLadderTimer:
        if (askHook(shellHooks.ladderLoggedIn))
            callHook(shellHooks.sendLobbyRequest, kLobbyLadderKeepAlive, kLadderChannel);
        break;
    case JoinTimer:
        onJoinTimer(window);
        break;
    default:  // the idle timer does nothing
        break;
    }
}

intptr_t onLobbySocket(unsigned message, intptr_t event) {
    // A close drops both kinds of status handling: the links go first, then the screen for the
    // lost server is called, except during a game, which is left to run on.
    if (event == platform::kSocketClose) {
        callHook(shellHooks.dropLobbyLinks);
        if (screenState != SCREEN_IN_GAME) {
            if (message == kGameServerSocketMessage)
                onGameServerLost();
            else
                onLadderServerLost();
        }
        return 0;
    }
    int channel = message == kGameServerSocketMessage ? kGameChannel : kLadderChannel;
    // With no hook installed there are no statuses to apply, and the message still counts as
    // handled.
    if (shellHooks.onLobbySocketMessage) applyLobbyStatuses(message, shellHooks.onLobbySocketMessage(channel));
    return 1;
}

std::string patchToken() {
    // The store's value, when set, overrides the built-in word, as the downloader reads it.
    platform::RegistryKey key;
    if (platform::openRegistryKey(platform::kPatchSettingsKey, key) == platform::RegistryStatus::ok) {
        char value[64] = {};
        // The size offered is 63, one less than the zeroed buffer, so the last byte stays a
        // terminator whatever is read.
        uint32_t type = 0, size = sizeof value - 1;
        // A failed read, a value of another type or an empty string falls through to the default.
        if (platform::queryRegistryValue(key, platform::kPatchTokenValue, &type, value, &size) ==
                platform::RegistryStatus::ok &&
            type == platform::kRegistryString && value[0] != '\0')
            return std::string(value, strnlen(value, size));
    }
    return platform::kPatchTokenDefault;
}

[[noreturn]] void endProcess() {
    if (processEndHook) processEndHook(processExitCode);
    // _exit does not flush the stdio buffers, so without this call buffered output would be lost.
    std::fflush(nullptr);
    _exit(processExitCode);  // the global objects are not destroyed
}
}  // namespace

void (*processEndHook)(int exitCode) = nullptr;

// Only the language part counts: ko must be followed by the end of the name or a separator. So
// ko_KR.UTF-8 gives 1, while kok_IN, a different language, gives 2, as does a null name. The tests
// run left to right, which keeps a short name from being read past its terminator.
int languageFromLocale(const char* localeName) {
    if (localeName && localeName[0] == 'k' && localeName[1] == 'o' &&
        (localeName[2] == '\0' || localeName[2] == '_' || localeName[2] == '.' || localeName[2] == '@'))
        return 1;
    return 2;
}

void applyLobbyStatuses(unsigned message, const LobbyStatuses& s) {
    // The game server reports a failure as 41, the ladder server as 40.
    int failed = message == kGameServerSocketMessage ? 41 : 40;
    // Written on each notification, so a reply without a known status sets it back to 0. The done
    // flags below are only ever raised here; clearing them is left to the code that waits on them.
    lobbyReplyResult = replyResult(s.roomOpenStatus, failed);
    // For example, end code 203 from the ladder server gives kind 3 and raises ladderRoomListDone;
    // 41 from that server is not its failure code and changes nothing.
    int listKind = s.roomListEndCode == failed ? 4 : s.roomListEndCode == 202 ? 1 : s.roomListEndCode == 203 ? 3 : 0;
    if (listKind) {  // other end codes change nothing
        if (message == kGameServerSocketMessage)
            roomListDone = 1;
        else
            ladderRoomListDone = 1;
        lobbyNoticeKind = listKind;
    }
    if (message == kLadderServerSocketMessage) {
        if (s.rankingPageDone) rankingPageDone = 1;
        if (s.accountReplyDone) accountReplyDone = 1;
    }
}

// Returns at once, as the closing happens when the main loop reaches the message. The mode is
// stored first because the destroy case reads it; a second call before then replaces it.
void postQuit(int exitMode) {
    ExitMode = exitMode;
    platform::postMessage(mainWindow, platform::kMsgClose, 0, 0);
}

void noOperation() {}

int runExitMode(int exitMode) {
    std::error_code ec;
    switch (exitMode) {
    case EXIT_RESTART: {
        // The game's own program again, so a change that needs a restart takes effect.
        std::string self = platform::ownProgramPath();
        return self.empty() ? -1 : platform::spawnProgram(self, {});
    }
    case EXIT_PATCH: {
        // The error_code form does not throw. If the current folder cannot be found, nothing is
        // started and the result is -1.
        std::filesystem::path folder = std::filesystem::current_path(ec);
        return ec ? -1 : platform::spawnProgram((folder / "qorvpatch").string(), {patchToken()});
    }
    case EXIT_ENDING:
        playVideoBy(nullptr, "initdata/battle.sra", desktopWidth, desktopHeight);
        return -1;
    default:
        return -1;
    }
}

intptr_t mainWindowProc(platform::Window* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case platform::kMsgCreate: {
        int width = 0, height = 0;
        platform::readClientSize(window, width, height);
        // On failure the exit code travels in the quit message too, and mainLoopPass takes it from
        // there.
        if (!qgl::initDevice(platform::nativeWindow(window), width, height, videoSettings.colorDepth, 1)) {
            deviceCreated = 0;
            processExitCode = EXITCODE_STARTUP_FAILED;
            platform::postQuitMessage(EXITCODE_STARTUP_FAILED);  // the device has shown why
            return 1;
        }
        deviceCreated = 1;
        setDefaultDrawState(width, height);
        menuCursorX = 320;
        menuCursorY = 240;
        wheelTurned = 0;
        return 1;
    }
    case platform::kMsgSize:
        // The size comes packed, width in the low 16 bits and height in the next 16: 0x01E00280 is
        // 640 by 480.
        setMenuViewport(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 1;
    case platform::kMsgPaint:
        return 1;
    case platform::kMsgClose:
        // The lobby hooks, the timers and shutdownGame come before destroyWindow, because handling
        // the destroy message ends the process and nothing after it would run.
        callHook(shellHooks.lobbyLinksEndWithProgram);
        callHook(shellHooks.closeProvider);
        callHook(shellHooks.disconnectLobby);
        platform::killTimer(window, LobbyGameTimer);
        platform::killTimer(window, LobbyLadderTimer);
        platform::killTimer(window, IdleTimer);
        shutdownGame();
        platform::destroyWindow(window);
        return 1;
    case platform::kMsgDestroy:
        platform::holdScreenSaver(false);
        callHook(shellHooks.destroyEditField);
        platform::showSystemCursor(true);
        platform::postQuitMessage(0);
        qgl::releaseDevice(platform::nativeWindow(window));
        // Called after the device is released and while this process still lives, so a restarted
        // or patching program overlaps briefly with the old one.
        runExitMode(ExitMode);
        // Does not return, so this case cannot run on into the next one.
        endProcess();
    case platform::kMsgSysCommand:
        // A desktop window's close button (and SIGINT or SIGTERM) quits as the menus' quit
        // does; move, size, screen saver and the rest never reach the game.
        if ((wParam & 0xFFF0) == platform::kSysCommandClose) postQuit(EXIT_QUIT);
        return 0;
    case platform::kMsgActivateApp:
        return 1;
    case platform::kMsgTimer:
        onTimer(window, static_cast<unsigned>(wParam));
        return 1;
    case platform::kMsgQuitRequest:
        postQuit(EXIT_QUIT);
        return 1;
    case kGameServerSocketMessage:
    case kLadderServerSocketMessage:
        // The low 16 bits of lParam carry the socket event, the rest is cut off.
        return onLobbySocket(message, lParam & 0xFFFF);
    default:
        return 0;
    }
}

int startGame(const char* commandLine) {
    parseCommandLine(commandLine);
    // A program started by EXIT_RESTART begins before the old process has ended. The wait gives
    // the old one two seconds to go before the instance check.
    platform::waitMilliseconds(2000);
    if (platform::otherInstanceRunning("QORV")) {
        platform::showMessageBox("Warning", "This application is already run!!");
        processExitCode = EXITCODE_ALREADY_RUNNING;
        return 0;
    }
    language = languageFromLocale(platform::systemLocaleName().c_str());
    platform::closeOnTerminationSignals();
    if (!initWindow()) {
        platform::showMessageBox("ERROR", "Windows Init Faild");
        processExitCode = EXITCODE_STARTUP_FAILED;
        return 0;
    }
    platform::holdScreenSaver(true);
    return 1;
}

bool mainLoopPass() {
    platform::advanceFrame();
    callHook(shellHooks.pollLobbyLinks);
    callHook(shellHooks.answerSessionJoins);
    platform::pumpEvents();
    platform::Message msg;
    while (platform::peekMessage(msg)) {
        if (msg.message == platform::kMsgQuit) {
            // A zero does not overwrite processExitCode, so a code set earlier by an error path
            // survives an ordinary quit message.
            if (msg.wParam != 0) processExitCode = static_cast<int>(msg.wParam);
            return false;
        }
        platform::dispatchMessage(msg);
    }
    // Placed between the messages and the tick, so the tick works with the text as it stands after
    // this pass's input.
    if (textEntryActive) callHook(shellHooks.syncEditBuffer);
    gameTick();
    return true;
}

int WinMain(const char* commandLine) {
    // Both failures of startGame have already set processExitCode, so the caller can tell them
    // apart by it.
    if (!startGame(commandLine)) return 0;
    while (mainLoopPass()) {
    }
    return 1;
}
