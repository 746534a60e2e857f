/*
 * Gathers the bytes of a lobby link into whole reply records and applies each to the shared
 * statuses, lists and counts of the lobby client. consume() takes the record size from
 * awaitedRequest and passes a full record to applyLobbyReply(), which picks the handler by request
 * type. A handler that settles the request sets awaitedRequest to 0. requestSent() has to go with
 * each request, since timedOut() measures from the times it stores.
 */
#include <cstring>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/LobbyReplyReader.h"
#include "engine/ByteOrder.h"
#include "platform/base/Counter.h"

LobbyReplyReader lobbyReplyReader;

namespace {
void noteHost(int index, const char* address) {
    copyTextField(pingHosts[index], kPingHostTextSize - 1, address, kAddressTextSize);
    pingHosts[index][kPingHostTextSize - 1] = '\0';
}

// startPinger() takes no arguments, so the count has to be set before it runs.
void endList(int count) {
    pingHostCount = count;
    startPinger();
}

// 10 and 18: the room-open answer.
void applyRoomOpen(int& status, int failed, int32_t code) {
    // Each code that settles the request clears awaitedRequest; another code leaves it set, so the
    // reader keeps taking records until one settles it or the time runs out.
    switch (code) {
    case 0:
        status = kRoomOpenAccepted;
        awaitedRequest = 0;
        break;
    case 1:
        status = kRoomOpenRefused;
        disconnectLobby();
        awaitedRequest = 0;
        break;
    case 3:
        status = failed;
        awaitedRequest = 0;
        break;
    default:  // other codes change nothing
        break;
    }
}

// 13 and 19: one room record of the list.
template <typename Record>
void applyRoom(const unsigned char* bytes, Record* list, int& count, int& status, int endedStatus, int failedStatus) {
    Record room;
    readRecord(bytes, room);
    switch (room.replyCode) {
    case 0:
        // A room beyond the capacity is dropped but the request stays awaited, so the end record
        // is still read. noteHost() gets the same index as the room, so it must run before count
        // moves on.
        if (count >= 0 && count < kLobbyListCapacity) {
            list[count] = room;
            noteHost(count, room.hostAddress);
            ++count;
        }
        break;
    case 1:
        endList(count);
        status = kRoomListComplete;
        awaitedRequest = 0;
        break;
    case 2:
        status = endedStatus;
        awaitedRequest = 0;
        break;
    case 3:
        status = failedStatus;
        awaitedRequest = 0;
        break;
    default:
        break;
    }
}

void applyRanking(const unsigned char* bytes) {
    RankingEntry entry;
    readRankingEntry(bytes, entry);
    if (entry.replyCode == 0) {
        if (rankingCount >= 0 && rankingCount < kRankingListCapacity) rankingList[rankingCount++] = entry;
    } else if (entry.replyCode == 1) {
        rankingComplete = 1;
        awaitedRequest = 0;
    }
}

// accountReply is filled whatever the code, but only a listed code settles the request. For
// LOBBY_LOGIN, 33 becomes loginStatus, while 30 is not in its list and leaves the request waiting.
void applyAccount(int& status, const unsigned char* bytes, std::initializer_list<int32_t> codes) {
    readAccountReply(bytes, accountReply);
    for (int32_t code : codes) {
        if (accountReply.replyCode == code) {
            status = code;
            awaitedRequest = 0;
            return;
        }
    }
}
}  // namespace

void applyLobbyReply(int type, const unsigned char* record) {
    switch (type) {
    case LOBBY_GAME_ROOM_OPEN:
        applyRoomOpen(gameRoomOpenStatus, kGameServerFailed, loadI32(record));
        break;
    case LOBBY_LADDER_ROOM_OPEN:
        applyRoomOpen(ladderRoomOpenStatus, kLadderServerFailed, loadI32(record));
        break;
    case LOBBY_GAME_ROOM_LIST:
        applyRoom(record, gameRoomList, gameRoomCount, gameRoomListStatus, kRoomListEnded, kGameServerFailed);
        break;
    case LOBBY_LADDER_ROOM_LIST:
        // Codes 2 and 3 both give kLadderServerFailed here; the game list tells them apart with
        // kRoomListEnded.
        applyRoom(record, ladderRoomList, ladderRoomCount, ladderRoomListStatus, kLadderServerFailed,
                  kLadderServerFailed);
        break;
    case LOBBY_RANKING_PAGE:
        applyRanking(record);
        break;
    case LOBBY_LOGIN:
        applyAccount(loginStatus, record, {31, 32, 33, 34, 40, 42});
        break;
    case LOBBY_NEW_ACCOUNT:
        applyAccount(newAccountStatus, record, {30, 33, 40, 42});
        break;
    case LOBBY_ACCOUNT_QUERY:
        readAccountQueryReply(record, accountQueryReply);
        if (accountQueryReply.present != 0) {
            accountQueryComplete = 1;
            awaitedRequest = 0;
        }
        break;
    default:
        break;
    }
}

// Nothing is added to skip_ here, because the rest of a record cut off with its link does not
// arrive on the next one.
void LobbyReplyReader::reset() {
    have_ = need_ = 0;
    started_ = false;
    channel_ = 0;
    skip_ = 0;
}

void LobbyReplyReader::requestSent(uint64_t nowMs) {
    // With need_ 40 and have_ 15, 25 bytes are still due from the old record. Reading them as the
    // new reply would shift each record after it.
    if (started_) skip_ += need_ - have_;
    have_ = need_ = 0;
    started_ = false;
    sentMs_ = nowMs;
    sentReal_ = std::chrono::steady_clock::now();
}

void LobbyReplyReader::consume(int channel, const unsigned char* data, size_t size, uint64_t nowMs) {
    while (size > 0) {
        if (skip_ > 0) {
            size_t n = size < skip_ ? size : skip_;
            skip_ -= n;
            data += n;
            size -= n;
            continue;
        }
        size_t need = lobbyRequestChannel(awaitedRequest) == channel ? lobbyReplyRecordSize(awaitedRequest) : 0;
        if (need == 0) {
            // Nothing is awaited here: read and dropped, so it cannot pass for a later reply.
            dropped_ += size;
            return;
        }
        if (!started_) {
            started_ = true;
            channel_ = channel;
            have_ = 0;
            need_ = need;
        }
        // Takes no more than the record lacks: with need_ 40, have_ 30 and 25 bytes at hand, 10
        // complete it and 15 go round the loop, where awaitedRequest is read afresh.
        size_t take = need_ - have_ < size ? need_ - have_ : size;
        std::memcpy(record_ + have_, data, take);
        have_ += take;
        data += take;
        size -= take;
        if (have_ == need_) {
            // Cleared before the record is applied, so a requestSent() reached from a handler
            // would find nothing in progress to skip.
            started_ = false;
            have_ = 0;
            applyLobbyReply(awaitedRequest, record_);
        }
    }
}

bool LobbyReplyReader::timedOut(uint64_t nowMs) const {
    if (lobbyReplyRecordSize(awaitedRequest) == 0) return false;
    constexpr auto timeout = std::chrono::milliseconds(kLobbyReplyTimeoutMs);
    if (platform::counterIsFixed() && std::chrono::steady_clock::now() - sentReal_ < timeout) return false;
    // The first test keeps the unsigned subtraction from wrapping when nowMs is behind sentMs_.
    // With the 3000 ms limit, a request sent at 5000 runs out at 8000.
    return nowMs >= sentMs_ && nowMs - sentMs_ >= static_cast<uint64_t>(kLobbyReplyTimeoutMs);
}

void LobbyReplyReader::timeOut() {
    if (started_) skip_ += need_ - have_;
    have_ = need_ = 0;
    started_ = false;
    switch (awaitedRequest) {
    case LOBBY_GAME_ROOM_OPEN:
    case LOBBY_GAME_ROOM_LIST:
        (awaitedRequest == LOBBY_GAME_ROOM_OPEN ? gameRoomOpenStatus : gameRoomListStatus) = kGameServerFailed;
        awaitedRequest = 0;
        break;
    case LOBBY_LADDER_ROOM_OPEN:
    case LOBBY_LADDER_ROOM_LIST:
        (awaitedRequest == LOBBY_LADDER_ROOM_OPEN ? ladderRoomOpenStatus : ladderRoomListStatus) =
            kLadderServerFailed;
        awaitedRequest = 0;
        break;
    case LOBBY_LOGIN:
        loginStatus = kLadderServerFailed;
        awaitedRequest = 0;
        break;
    case LOBBY_NEW_ACCOUNT:
        newAccountStatus = kLadderServerFailed;
        awaitedRequest = 0;
        break;
    // These two have no status of their own: the screens read that the reply ran out.
    case LOBBY_RANKING_PAGE:
        rankingTimedOut = 1;
        awaitedRequest = 0;
        break;
    case LOBBY_ACCOUNT_QUERY:
        accountQueryTimedOut = 1;
        awaitedRequest = 0;
        break;
    default:
        awaitedRequest = 0;
        break;
    }
}
