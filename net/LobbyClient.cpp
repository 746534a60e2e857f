#include "net/LobbyClient.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "net/HostPinger.h"
#include "net/LobbyReplyReader.h"
#include "platform/base/Counter.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/session/SessionAddress.h"
#include "platform/sockets/TcpLink.h"
#include "platform/window/SystemLocale.h"
#include "platform/window/Window.h"
#include "shell/MainWindow.h"
#include "shell/ServerSelection.h"

char serverAddress[kServerNameSize] = {};
uint32_t serverPort = 0;

int lobbyLinkKind = 0;
int lobbyLinkBusy = 0;
int awaitedRequest = 0;
// No room is registered until a lobby screen says so.
int gameRoomIdle = 1;
int ladderRoomIdle = 1;
int lobbyHostingState = 0;

int gameRoomOpenStatus = 0;
int ladderRoomOpenStatus = 0;
int loginStatus = 0;
int newAccountStatus = 0;
int gameRoomListStatus = 0;
int ladderRoomListStatus = 0;
int rankingComplete = 0;
int accountQueryComplete = 0;
int rankingTimedOut = 0;
int accountQueryTimedOut = 0;

LobbyBodies lobbyBodies = {};
int lobbyBodiesReady = 0;

GameRoomRecord gameRoomList[kLobbyListCapacity] = {};
int gameRoomCount = 0;
LadderRoomRecord ladderRoomList[kLobbyListCapacity] = {};
int ladderRoomCount = 0;
RankingEntry rankingList[kRankingListCapacity] = {};
int rankingCount = 0;

AccountReply accountReply = {};
AccountQueryReply accountQueryReply = {};

namespace {
platform::TcpLink gameLink;
platform::TcpLink ladderLink;
platform::Window* noticeWindow = nullptr;  // the window that gets the links' notices
bool timeOutNoticed = false;               // the notice of the reply in progress was posted
int reportedPlayers = -1;                  // the count the last room update carried

// At most this much is read for one notice; a flood waits for the next pass.
constexpr size_t kReadPerNotice = 64 * 1024;

platform::TcpLink& linkOf(int channel) { return channel == kGameChannel ? gameLink : ladderLink; }

unsigned noticeOf(int channel) {
    return channel == kGameChannel ? kGameServerSocketMessage : kLadderServerSocketMessage;
}

uint64_t nowMs() {
    uint64_t counter = 0;
    uint64_t frequency = platform::counterFrequency();
    if (frequency == 0 || !platform::readCounter(counter)) return 0;
    return counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

void closeLink(platform::TcpLink& link) {
    if (!link.isOpen()) return;
    platform::unwatchSocket(link.fd());
    link.close();
}

void clearLists() {
    std::memset(gameRoomList, 0, sizeof gameRoomList);
    std::memset(ladderRoomList, 0, sizeof ladderRoomList);
    std::memset(rankingList, 0, sizeof rankingList);
    gameRoomCount = ladderRoomCount = rankingCount = 0;
    accountReply = AccountReply{};
    accountQueryReply = AccountQueryReply{};
}

void freeBodies() {
    lobbyBodies = LobbyBodies{};
    lobbyBodiesReady = 0;
}

void refreshLocalAddress(char out[kAddressTextSize]) {
    readLocalAddress();
    copyTextField(out, kAddressTextSize, localAddressText, sizeof localAddressText);
}

// The server's address: dotted text as it is, else the first IPv4 address of the name.
bool serverIpv4(uint32_t& address) {
    if (platform::parseDottedIpv4(serverAddress, address)) return true;
    char dotted[16];
    return platform::resolveIpv4(serverAddress, dotted) && platform::parseDottedIpv4(dotted, address);
}

// The request's type and body in one piece, as the wire carries them.
size_t encodeRequest(int type, unsigned char* out) {
    unsigned char* body = out + kLobbyTypeSize;
    const LobbyBodies& b = lobbyBodies;
    storeI32(out, type);
    switch (type) {
    case LOBBY_GAME_ROOM_OPEN:
        writeGameRoomRecord(b.gameRoomOpen, body);
        break;
    case LOBBY_GAME_ROOM_CLOSE:
        writeGameRoomRecord(b.gameRoomClose, body);
        break;
    case LOBBY_GAME_ROOM_UPDATE:
        writeGameRoomRecord(b.gameRoomUpdate, body);
        break;
    case LOBBY_GAME_ROOM_LIST:
        storeI32(body, b.gameRoomListQuery);
        break;
    case LOBBY_LOGIN:
    case LOBBY_NEW_ACCOUNT:
        writeAccountRecord(b.account, body);
        break;
    case LOBBY_LADDER_RECORD:
        writeLadderRecord(b.ladderRecord, body);
        break;
    case LOBBY_LADDER_ROOM_OPEN:
        writeLadderRoomRecord(b.ladderRoomOpen, body);
        break;
    case LOBBY_LADDER_ROOM_LIST:
        storeI32(body, b.ladderRoomListQuery);
        break;
    case LOBBY_LADDER_ROOM_UPDATE:
        writeLadderRoomRecord(b.ladderRoomUpdate, body);
        break;
    case LOBBY_RANKING_PAGE:
        writeRankingQuery(b.rankingQuery, body);
        break;
    case LOBBY_LADDER_ROOM_CLOSE:
        writeLadderRoomRecord(b.ladderRoomClose, body);
        break;
    case LOBBY_GAME_KEEPALIVE:
        std::memcpy(body, b.gameKeepAlive, kAddressTextSize);
        break;
    case LOBBY_LADDER_KEEPALIVE:
        std::memcpy(body, b.ladderKeepAlive, kAddressTextSize);
        break;
    case LOBBY_LOGOUT:
        std::memcpy(body, b.logoutName, kAccountNameSize);
        break;
    case LOBBY_MECH_SETUP:
        writeMechSetup(b.mechSetup, body);
        break;
    case LOBBY_ACCOUNT_CHANGE:
        writeAccountChange(b.accountChange, body);
        break;
    case LOBBY_ACCOUNT_QUERY:
        std::memcpy(body, b.accountQueryName, kAccountNameSize);
        break;
    default:
        return 0;
    }
    return kLobbyTypeSize + lobbyRequestBodySize(type);
}

// What a request does to the client's state just before it goes out.
void beforeSending(int type) {
    LobbyBodies& b = lobbyBodies;
    switch (type) {
    case LOBBY_GAME_ROOM_LIST:
        // The pinger reads the host table; it is stopped before a new list writes it.
        stopPinger();
        std::memset(gameRoomList, 0, sizeof gameRoomList);
        gameRoomCount = 0;
        break;
    case LOBBY_LADDER_ROOM_LIST:
        stopPinger();
        std::memset(ladderRoomList, 0, sizeof ladderRoomList);
        ladderRoomCount = 0;
        break;
    case LOBBY_RANKING_PAGE:
        std::memset(rankingList, 0, sizeof rankingList);
        rankingCount = 0;
        break;
    case LOBBY_LOGIN:
    case LOBBY_NEW_ACCOUNT:
        refreshLocalAddress(b.account.address);
        break;
    case LOBBY_LADDER_ROOM_CLOSE:
        b.ladderRoomClose.kind = kRoomKindClose;
        break;
    case LOBBY_GAME_KEEPALIVE:
        std::memcpy(b.gameKeepAlive, b.gameRoomOpen.hostAddress, kAddressTextSize);
        break;
    case LOBBY_LADDER_KEEPALIVE:
        refreshLocalAddress(b.ladderKeepAlive);
        break;
    default:
        break;
    }
}

// The close record of a registered game room, from its open record.
void buildGameRoomClose() {
    const GameRoomRecord& open = lobbyBodies.gameRoomOpen;
    GameRoomRecord& close = lobbyBodies.gameRoomClose;
    close = open;
    close.kind = kRoomKindClose;
    close.players = 1;
    close.replyCode = 0;
}

// The ladder close record: the open record's values, but not its title.
void buildLadderRoomClose() {
    const LadderRoomRecord& open = lobbyBodies.ladderRoomOpen;
    LadderRoomRecord& close = lobbyBodies.ladderRoomClose;
    close = open;
    std::memset(close.title, 0, sizeof close.title);
    close.kind = kRoomKindClose;
    close.players = 1;
    close.replyCode = 0;
}

// A close record goes out and gets its second before the link closes.
void sendCloseRecordAndWait(int type, int channel, platform::TcpLink& link) {
    if (sendLobbyRequest(type, channel) == 0) return;
    // A record the socket could not take within the second is given up with the link.
    if (link.flushFor(kLobbyCloseWaitMs)) platform::waitMilliseconds(kLobbyCloseWaitMs);
}
}  // namespace

void prepareLobbyLink(int channel) {
    stopPinger();
    closeLink(gameLink);
    closeLink(ladderLink);
    freeBodies();
    lobbyReplyReader.reset();
    timeOutNoticed = false;
    const char* host = channel == kGameChannel ? serverSelection.tcpHost : serverSelection.ladderHost;
    copyTextField(serverAddress, sizeof serverAddress - 1, host, sizeof serverSelection.tcpHost);
    serverAddress[sizeof serverAddress - 1] = '\0';
    serverPort = channel == kGameChannel ? serverSelection.tcpPort : serverSelection.ladderPort;
    if (resolveHost(serverAddress)) {
        copyTextField(serverAddress, sizeof serverAddress - 1, resolvedAddress, sizeof resolvedAddress);
        serverAddress[sizeof serverAddress - 1] = '\0';
    }
    reportedPlayers = -1;
    clearLists();
    lobbyBodiesReady = 1;
}

int connectLobby(int channel) {
    if (channel != kGameChannel && channel != kLadderChannel) return 0;
    prepareLobbyLink(channel);
    lobbyLinkBusy = 1;
    uint32_t address = 0;
    platform::TcpLink::ConnectResult result = platform::TcpLink::kConnectFailed;
    if (serverPort >= 1 && serverPort <= 65535 && serverIpv4(address))
        result = linkOf(channel).connect(address, static_cast<uint16_t>(serverPort), kLobbyConnectTimeoutMs);
    if (result == platform::TcpLink::kConnected) {
        lobbyLinkKind = channel == kGameChannel ? kLobbyLinkGameServer : kLobbyLinkLadderServer;
        return 1;
    }
    disconnectLobby();
    return result == platform::TcpLink::kConnectRefused ? 2 : 0;
}

int selectLobbyEvents(platform::Window* window, int channel) {
    platform::TcpLink& link = linkOf(channel);
    if (!link.isOpen()) return 1;
    if (!platform::watchSocket(window, link.fd(), noticeOf(channel))) return 0;
    noticeWindow = window;
    return 1;
}

int sendLobbyRequest(int type, int channel) {
    const int server = lobbyRequestChannel(type);
    // A request goes whole on its own server's link; a channel naming the other server
    // would split it over two links.
    if (server == 0 || server != channel || !lobbyBodiesReady) return 0;
    platform::TcpLink& link = linkOf(server);
    if (!link.isOpen()) return 0;
    beforeSending(type);
    unsigned char request[kLobbyTypeSize + kLobbyMaxBodySize];
    size_t size = encodeRequest(type, request);
    if (size == 0 || !link.send(request, size)) return 0;
    // Only requests that are answered change what is awaited, so a report or keepalive
    // cannot take the place of a list or login still being answered.
    if (lobbyReplyRecordSize(type) > 0) {
        lobbyReplyReader.requestSent(nowMs());
        timeOutNoticed = false;
        rankingTimedOut = accountQueryTimedOut = 0;
        awaitedRequest = type;
    }
    return static_cast<int>(size - kLobbyTypeSize);
}

void onLobbySocketMessage(int channel) {
    platform::TcpLink& link = linkOf(channel);
    const uint64_t now = nowMs();
    unsigned char chunk[4096];
    size_t total = 0;
    while (link.isOpen() && total < kReadPerNotice) {
        long n = link.receive(chunk, sizeof chunk);
        if (n <= 0) break;  // a close comes as its own notice
        total += static_cast<size_t>(n);
        lobbyReplyReader.consume(channel, chunk, static_cast<size_t>(n), now);
    }
    // What arrived is read first: a reply that came in time while the main thread was busy
    // counts, whenever it is read.
    if (lobbyReplyReader.timedOut(now)) lobbyReplyReader.timeOut();
    if (awaitedRequest == 0) timeOutNoticed = false;
}

LobbyStatuses lobbyStatusesOf(int channel) {
    LobbyStatuses s;
    if (channel == kGameChannel) {
        s.roomOpenStatus = gameRoomOpenStatus;
        s.roomListEndCode = gameRoomListStatus;
    } else {
        s.roomOpenStatus = ladderRoomOpenStatus;
        s.roomListEndCode = ladderRoomListStatus;
        s.rankingPageDone = rankingComplete;
        s.accountReplyDone = accountQueryComplete;
    }
    return s;
}

void disconnectLobby() {
    if (!lobbyLinkBusy) return;
    if (gameLink.isOpen()) {
        if (gameRoomIdle == 0) {
            buildGameRoomClose();
            sendCloseRecordAndWait(LOBBY_GAME_ROOM_CLOSE, kGameChannel, gameLink);
        }
        closeLink(gameLink);
    }
    if (ladderLink.isOpen()) {
        if (ladderRoomIdle == 0) {
            buildLadderRoomClose();
            sendCloseRecordAndWait(LOBBY_LADDER_ROOM_CLOSE, kLadderChannel, ladderLink);
        }
        closeLink(ladderLink);
    }
    freeBodies();
    lobbyReplyReader.reset();
    timeOutNoticed = false;
    awaitedRequest = 0;
    lobbyLinkKind = 0;
    lobbyLinkBusy = 0;
}

void dropLobbyLinks() {
    for (platform::TcpLink* link : {&gameLink, &ladderLink}) {
        if (!link->isOpen()) continue;
        sessionClosed = 1;  // a battle running on this link ends
        closeLink(*link);
        freeBodies();
    }
    lobbyReplyReader.reset();
    timeOutNoticed = false;
    awaitedRequest = 0;
    lobbyLinkKind = 0;
}

void pollLobbyLinks() {
    for (platform::TcpLink* link : {&gameLink, &ladderLink})
        if (link->isOpen() && link->queued() > 0) link->flush();
    if (timeOutNoticed || !lobbyReplyReader.timedOut(nowMs())) return;
    // The reply ran out of time: its notice makes the window procedure read the time-out
    // status the usual way.
    const int channel = lobbyRequestChannel(awaitedRequest);
    platform::TcpLink& link = linkOf(channel);
    timeOutNoticed = true;
    if (!noticeWindow || !link.isOpen() ||
        !platform::postMessage(noticeWindow, noticeOf(channel), static_cast<uintptr_t>(link.fd()),
                               platform::kSocketRead))
        lobbyReplyReader.timeOut();
}

void lobbyLinksEndWithProgram() { gameRoomIdle = 1; }

void prepareLadderRoomClose() {
    LadderRoomRecord& close = lobbyBodies.ladderRoomClose;
    const LadderRoomRecord& open = lobbyBodies.ladderRoomOpen;
    std::memcpy(close.hostAccount, open.hostAccount, sizeof close.hostAccount);
    std::memcpy(close.hostAddress, open.hostAddress, sizeof close.hostAddress);
}

int lobbyLinkOpen(int channel) { return linkOf(channel).isOpen() ? 1 : 0; }

int ladderLinkOpen() { return ladderLink.isOpen() ? 1 : 0; }

void clearLobbyHosting() { lobbyHostingState = 0; }

void reportLobbyPlayerCount(int players) {
    if (!lobbyBodiesReady) return;
    const uint8_t count = static_cast<uint8_t>(players < 0 ? 0 : players > 255 ? 255 : players);
    const int before = reportedPlayers >= 0 ? reportedPlayers : lobbyBodies.ladderRoomOpen.players;
    const bool joined = count > before;
    reportedPlayers = count;
    if (gameLink.isOpen() && gameRoomIdle == 0) {
        GameRoomRecord& update = lobbyBodies.gameRoomUpdate;
        update = lobbyBodies.gameRoomOpen;
        update.players = count;
        update.replyCode = 0;
        sendLobbyRequest(LOBBY_GAME_ROOM_UPDATE, kGameChannel);
    } else if (ladderLink.isOpen() && ladderRoomIdle == 0) {
        const LadderRoomRecord& open = lobbyBodies.ladderRoomOpen;
        LadderRoomRecord& update = lobbyBodies.ladderRoomUpdate;
        update = open;
        std::memset(update.title, 0, sizeof update.title);
        update.players = count;
        update.replyCode = 0;
        // A join marks the update with kind 1; a leave keeps the room's own kind.
        update.kind = joined ? kRoomKindClose : open.kind;
        sendLobbyRequest(LOBBY_LADDER_ROOM_UPDATE, kLadderChannel);
    }
}

bool lobbyLinkLocalAddress(char out[kAddressTextSize]) {
    for (platform::TcpLink* link : {&gameLink, &ladderLink})
        if (link->isOpen() && link->localAddress(out)) return true;
    return false;
}
