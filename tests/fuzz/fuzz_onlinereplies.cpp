// The ladder server's replies as the online lobby takes them: byte 0 counts the pinged hosts,
// then for each a ping time (2 bytes) and its done flag; then records, each led by a kind byte
// (0 login, 1 new account, 2 account query, 3 ladder room, 4 a typed room password) and read
// with the client's own readers. Any input leaves the account within its bounds (level 1-20,
// finite paint, the name terminated) and the room list within its capacity, sorted by ping,
// its texts terminated within their fields.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/HostPinger.h"
#include "net/LadderCharacter.h"
#include "net/LobbyClient.h"
#include "net/LobbyProtocol.h"
#include "net/LobbyReplyReader.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobbyRooms.h"
#include "screens/SessionList.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"

namespace {
void checkAccount() {
    for (const LadderAccount* a : {&ladderAccount, &accountForm}) {
        if (a->level < 1 || a->level > 20) std::abort();
        for (float v : a->paint)
            if (!std::isfinite(v)) std::abort();
        for (int i = 1; i < static_cast<int>(kPaintFloats); i += 6)
            if (a->paint[i] < 0 || a->paint[i + 1] < 0) std::abort();
    }
    // Before a login the character is empty (level 0); after one its level is the account's.
    if (ladderAccountState.loggedIn && (ladderCharacter.level < 1 || ladderCharacter.level > 20)) std::abort();
    if (strnlen(ladderAccountName, sizeof ladderAccountName) >= sizeof ladderAccountName) std::abort();
    if (std::memcmp(ladderAccountName, ladderAccount.name, strnlen(ladderAccountName, kAccountNameSize)) != 0)
        std::abort();
}

void checkRooms() {
    if (sessionCount < 0 || sessionCount > kSessionListCapacity) std::abort();
    for (int i = 0; i < sessionCount; ++i) {
        const SessionEntry& e = sessionList[i];
        if (strnlen(e.title, sizeof e.title) >= sizeof e.title) std::abort();
        if (strnlen(e.hostAddress, sizeof e.hostAddress) >= sizeof e.hostAddress) std::abort();
        if (i > 0 && sessionList[i - 1].ping > e.ping) std::abort();
    }
    const LadderRoomsState& r = ladderRooms;
    if (r.cursorRow < 0 || r.cursorRow >= kLadderRoomRows || r.firstRow < 0) std::abort();
}

void takeRecord(int kind, const unsigned char* record, const char* typed) {
    switch (kind) {
    case 0:
        awaitedRequest = LOBBY_LOGIN;
        loginStatus = 0;
        applyLobbyReply(LOBBY_LOGIN, record);
        ladderAccountState.loginWaiting = 1;
        pollLoginReply();
        applyLoginReply();
        break;
    case 1:
        sendNewAccount();  // no link: only the records are prepared
        awaitedRequest = LOBBY_NEW_ACCOUNT;
        newAccountStatus = 0;
        applyLobbyReply(LOBBY_NEW_ACCOUNT, record);
        pollNewAccountReply();
        break;
    case 2:
        awaitedRequest = LOBBY_ACCOUNT_QUERY;
        applyLobbyReply(LOBBY_ACCOUNT_QUERY, record);
        applyAccountReply();
        break;
    case 3:
        if (ladderRoomCount < kLobbyListCapacity) readLadderRoomRecord(record, ladderRoomList[ladderRoomCount++]);
        break;
    default:
        if (sessionCount > 0) {
            ladderRooms.roomJoinArmed = 1;
            ladderRooms.roomPasswordPrompt = 1;
            runRoomJoin(typed);
        }
        break;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // No store exists there: nothing is written while fuzzing.
    setenv("QORV_REGISTRY", "/nonexistent-qorv-fuzz/registry.ini", 1);
    mapCount = 3;
    resetLadderAccounts();
    std::memset(ladderAccountName, 0, sizeof ladderAccountName);
    ladderRoomCount = 0;
    sessionCount = 0;
    noticeOpen = 0;
    frameFactor = 1.0f;
    const int hosts = data[0] % (kPingHostCapacity + 1);
    size_t at = 1;
    pingHostCount = hosts;
    pingFinished = 0;
    for (int i = 0; i < hosts; ++i) {
        if (at + 3 <= size) {
            pingTimes[i] = static_cast<int16_t>(data[at] | data[at + 1] << 8);
            pingDone[i] = data[at + 2] & 1;
            at += 3;
        } else {
            pingTimes[i] = 0;
            pingDone[i] = 1;
        }
    }
    resetRoomListPage();
    requestRoomList();
    ladderRoomCount = 0;
    unsigned char record[kLobbyMaxReplySize];
    while (at < size) {
        const int kind = data[at++] % 5;
        const size_t need = kind == 2 ? kAccountQueryReplySize : kind == 3 ? kLadderRoomRecordSize : kAccountReplySize;
        std::memset(record, 0, sizeof record);
        const size_t take = size - at < need ? size - at : need;
        std::memcpy(record, data + at, take);
        at += take;
        char typed[16] = {};
        std::memcpy(typed, record, sizeof typed - 1);
        takeRecord(kind, record, typed);
        checkAccount();
    }
    // The list ends, the pinged rooms are merged, the cursor walks the list.
    ladderRoomListDone = 1;
    lobbyNoticeKind = 1;
    roomListFrame();
    for (int i = 0; i < 40; ++i) roomListFrame();
    for (int i = 0; i < hosts; ++i) pingDone[i] = 1;
    pingFinished = 1;
    roomListFrame();
    checkRooms();
    for (int i = 0; i < 300; ++i) moveRoomCursor(1);
    checkRooms();
    for (int i = 0; i < 300; ++i) moveRoomCursor(-1);
    checkRooms();
    pingHostCount = 0;
    ladderRoomCount = 0;
    return 0;
}
