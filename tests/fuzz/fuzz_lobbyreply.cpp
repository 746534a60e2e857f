// The lobby client's reply reader: byte 0 is the awaited request, byte 1 the size of the
// pieces the rest arrives in (with time passing between them). Any stream leaves the lists
// within their capacity and the host texts terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/LobbyReplyReader.h"
#include "shell/MainWindow.h"

namespace {
int noEcho(uint32_t, int) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setEchoFunction(noEcho);
    if (size < 2) return 0;
    awaitedRequest = data[0];
    int channel = lobbyRequestChannel(awaitedRequest);
    if (channel == 0) channel = data[0] & 1 ? kGameChannel : kLadderChannel;
    const size_t piece = 1 + data[1] % 127;
    gameRoomCount = ladderRoomCount = rankingCount = 0;
    lobbyReplyReader.reset();
    uint64_t now = 1000;
    lobbyReplyReader.requestSent(now);  // the awaited request went out as the stream begins
    for (size_t at = 2; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        if (lobbyReplyReader.timedOut(now)) lobbyReplyReader.timeOut();
        lobbyReplyReader.consume(channel, data + at, n, now);
        now += data[at] * 16;  // some pieces come late
    }
    if (gameRoomCount > kLobbyListCapacity || ladderRoomCount > kLobbyListCapacity ||
        rankingCount > kRankingListCapacity || pingHostCount > kPingHostCapacity)
        std::abort();
    for (int i = 0; i < kPingHostCapacity; ++i)
        if (strnlen(pingHosts[i], kPingHostTextSize) >= kPingHostTextSize) std::abort();
    stopPinger();
    return 0;
}
