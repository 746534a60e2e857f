// A link's datagrams as the network thread reads them, and the host's check of what a joiner
// relays: any bytes are refused or read within their length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/SessionMessages.h"
#include "platform/session/SessionWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LinkDatagram d;
    if (!platform::readLinkDatagram(data, size, d)) return 0;
    if (d.kind == platform::LinkKind::message) {
        if (d.payloadSize < 1 || d.payloadSize > platform::kSessionMessageMax) std::abort();
        if (d.payload + d.payloadSize != data + size) std::abort();
        checkJoinerMessage(d.id, d.payload, d.payloadSize);
    }
    if (d.kind == platform::LinkKind::welcome && (d.welcome.count < 0 || d.welcome.count > platform::kMaxSessionPlayers))
        std::abort();
    return 0;
}
