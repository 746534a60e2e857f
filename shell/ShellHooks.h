#pragma once

// What the shell calls in subsystems that are linked after it: the session layer and the
// lobby client, the selection, pilot and hangar screens, the menu tunnel, the interface kit
// and the Console. Each subsystem fills its entries when it starts up; an empty entry is
// skipped (and answers 0), so the shell runs before its neighbours exist.

// What the lobby client left after reading a reply (-1: nothing of that kind).
struct LobbyStatuses {
    int roomOpenStatus = -1;   // room-open status of the channel's server
    int roomListEndCode = -1;  // end code of the channel's room list
    int rankingPageDone = 0;
    int accountReplyDone = 0;
};

struct ShellHooks {
    // Session layer and lobby client.
    void (*closeProvider)() = nullptr;
    void (*disconnectLobby)() = nullptr;
    void (*lobbyLinksEndWithProgram)() = nullptr;  // no close records, no waits at disconnect
    void (*dropLobbyLinks)() = nullptr;
    LobbyStatuses (*onLobbySocketMessage)(int channel) = nullptr;
    int (*lobbyHostingState)() = nullptr;
    int (*ladderLoggedIn)() = nullptr;
    void (*clearLadderLoggedIn)() = nullptr;
    void (*sendLobbyRequest)(int type, int channel) = nullptr;
    void (*enumSessions)() = nullptr;
    int (*keepFirstSession)() = nullptr;  // 1 when a session was found and kept for the join
    void (*clearHostingAndSlots)() = nullptr;  // hosting state 0, the 16 player slots emptied
    int (*hostsSession)() = nullptr;
    void (*announceSessionEnd)() = nullptr;
    void (*prepareLadderRoomClose)() = nullptr;  // the request body names the current ladder room
    int (*ladderLinkOpen)() = nullptr;
    void (*pollLobbyLinks)() = nullptr;  // each main-loop pass: queued sends, replies out of time
    void (*answerSessionJoins)() = nullptr;  // each main-loop pass: a host gives newcomers their slots

    // Selection, pilot and hangar screens.
    void (*arenaLobbyOnJoinTimer)() = nullptr;
    void (*onlineLobbyOnJoinTimer)() = nullptr;
    void (*submitLadderRecord)() = nullptr;
    void (*clearOnlineLobbyFlags)() = nullptr;
    void (*setOnlineLobbyPage)(int page) = nullptr;
    int (*onlineCharacterLevel)() = nullptr;
    void (*wrapPartIndexes)() = nullptr;
    void (*wrapHangarPartIndexes)() = nullptr;  // head 19, chest 13, arm 17, booster 15, leg 19
    void (*setGameNameFromPlayer)() = nullptr;  // arena: the player settings' name
    void (*setGameNameFromLadder)() = nullptr;  // online: the ladder account name
    void (*setGameNameFromPilot)() = nullptr;   // skirmish: the current pilot's name
    int (*skirmishProgress)() = nullptr;
    void (*setSkirmishProgress)(int progress) = nullptr;
    void (*saveProfile)() = nullptr;
    void (*scanProfiles)() = nullptr;
    void (*resetHangarSelection)() = nullptr;
    void (*enterHangar)(int origin) = nullptr;  // the select sound, the hangar's origin, its entry
    void (*applyProfileSettings)() = nullptr;   // the pilot's hangar selection replaces the ladder loadout

    // Menu tunnel.
    void (*setShortTunnelSegment)(int on) = nullptr;
    void (*setLongTunnelSegment)(int on) = nullptr;
    void (*freeTunnelNodes)() = nullptr;
    void (*resetTunnel)(int rebuild) = nullptr;
    void (*startTunnel)(int mode, const float eye[3], const float target[3], int shortSegment) = nullptr;
    int (*tunnelMode)() = nullptr;

    // Interface kit, text entry and menu input.
    void (*handleMenuKeys)() = nullptr;
    void (*dispatchMouseInput)() = nullptr;
    void (*pollMenuMouse)() = nullptr;
    void (*drawNoticeBox)() = nullptr;
    void (*drawEditField)() = nullptr;
    void (*drawMouseCursor)() = nullptr;
    void (*syncEditBuffer)() = nullptr;
    void (*resetKeyInput)() = nullptr;
    void (*destroyEditField)() = nullptr;
    void (*clearEditMask)() = nullptr;

    // The Console.
    int (*processMode)() = nullptr;
    void (*startPlayBy)(int role, int kind) = nullptr;
    void (*setStageNameBy)(const char* name) = nullptr;
    int (*takeMissingStageFlag)() = nullptr;  // the loading process could not find the stage file
    int (*currentMapIndex)() = nullptr;
    int (*isStageLoading)() = nullptr;  // 1 while the Console loads a stage: nothing steers then
    void (*createConsole)() = nullptr;  // game initialisation makes the one Console
    void (*deleteConsole)() = nullptr;  // and shut-down deletes it
};

extern ShellHooks shellHooks;

// Calls a hook that is filled; an empty one is skipped.
template <typename F, typename... A>
void callHook(F* fn, A... args) {
    if (fn) fn(args...);
}
// A hook's answer, or zero when it is empty.
template <typename R, typename... P, typename... A>
R askHook(R (*fn)(P...), A... args) {
    return fn ? fn(args...) : R{};
}
