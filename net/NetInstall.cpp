/*
 * Connects the shell to the network code by filling shellHooks with functions of the session layer
 * and the lobby client, some through small adapters. installNet() also sets the session layer's
 * own two hooks, through which it reaches the lobby client. It has to run before the shell calls
 * through these pointers.
 */
#include "net/NetInstall.h"

#include "net/LobbyClient.h"
#include "net/SessionHooks.h"
#include "net/SessionLayer.h"
#include "net/SessionList.h"
#include "net/SessionMessages.h"
#include "shell/ShellHooks.h"

namespace {

void enumerateSessions() { enumSessions(); }

// Copies the entry, so foundSession stays usable after the list is emptied. With no entry 0 it
// returns 0 and foundSession keeps its old value.
int keepFirstSession() {
    EnumeratedSession* first = getSessionEntry(0);
    if (!first) return 0;
    foundSession = *first;
    return 1;
}

int hostsSession() { return isSessionHost; }

// The host tells every player that the session ends, as closing the provider does.
void announceSessionEnd() {
    // Bytes 4 to 7 become 1, 0, 0, 0, the same as closeProvider() writes.
    closeMessage[4] = 1;
    closeMessage[5] = closeMessage[6] = closeMessage[7] = 0;
    sendSessionMessage(closeMessage, 0, kControlMessageSize);
}

// The lobby client's hosting state and the session's player slots, back to none.
void clearHostingAndSlots() {
    clearLobbyHosting();
    emptyPlayerSlots();
}

LobbyStatuses lobbyNotice(int channel) {
    // Handled first, so the statuses returned include what this message changed.
    onLobbySocketMessage(channel);
    return lobbyStatusesOf(channel);
}

void sendRequest(int type, int channel) { sendLobbyRequest(type, channel); }

int lobbyAddress(char dotted[16]) { return lobbyLinkLocalAddress(dotted) ? 1 : 0; }

}  // namespace

void installNet() {
    shellHooks.closeProvider = closeProvider;
    shellHooks.enumSessions = enumerateSessions;
    shellHooks.keepFirstSession = keepFirstSession;
    shellHooks.hostsSession = hostsSession;
    shellHooks.announceSessionEnd = announceSessionEnd;
    shellHooks.clearHostingAndSlots = clearHostingAndSlots;

    shellHooks.disconnectLobby = disconnectLobby;
    shellHooks.lobbyLinksEndWithProgram = lobbyLinksEndWithProgram;
    shellHooks.dropLobbyLinks = dropLobbyLinks;
    shellHooks.onLobbySocketMessage = lobbyNotice;
    shellHooks.lobbyHostingState = [] { return lobbyHostingState; };
    shellHooks.sendLobbyRequest = sendRequest;
    shellHooks.prepareLadderRoomClose = prepareLadderRoomClose;
    shellHooks.ladderLinkOpen = ladderLinkOpen;
    shellHooks.pollLobbyLinks = pollLobbyLinks;
    shellHooks.answerSessionJoins = answerJoins;

    onHostedPlayerCountChanged = reportLobbyPlayerCount;
    lobbySocketAddress = lobbyAddress;
}
