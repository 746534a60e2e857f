// The loopback lobby server's request reader and its answers: byte 0 chooses the piece size
// and the connection, the rest is the stream of one client. Every reply is whole records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/LobbyProtocol.h"
#include "tools/qorvlobby/LobbyRequestReader.h"
#include "tools/qorvlobby/LobbyServerState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = 1 + (data[0] & 0x7F);
    const int connection = 1 + (data[0] >> 7);
    lobbyserver::LobbyServerState state;
    lobbyserver::LobbyRequestReader reader;
    for (size_t at = 1; at < size && !reader.broken(); at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        size_t used = 0;
        while (used < n && !reader.broken()) {
            used += reader.feed(data + at + used, n - used);
            if (!reader.ready()) continue;
            const auto& r = reader.request();
            std::string reply = state.handle(connection, r.type, r.body);
            size_t record = lobbyReplyRecordSize(r.type);
            if (reply.empty() ? false : record == 0 || reply.size() % record != 0) std::abort();
            reader.next();
        }
    }
    state.connectionClosed(connection);
    if (!state.loggedIn(connection).empty()) std::abort();
    return 0;
}
