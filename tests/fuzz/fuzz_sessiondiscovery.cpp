// Discovery datagrams: what reads as a query or an answer writes back to the same bytes, with
// its text fields terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/session/SessionWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::DiscoveryQuery query;
    if (platform::readDiscoveryQuery(data, size, query)) {
        uint8_t again[platform::kDiscoveryQuerySize];
        platform::writeDiscoveryQuery(query, again);
        if (std::memcmp(again + 8, data + 8, 16) != 0) std::abort();
    }
    platform::SessionProvider provider;
    platform::SessionInfo info;
    if (platform::readDiscoveryAnswer(data, size, provider, info)) {
        if (info.name[sizeof info.name - 1] != 0) std::abort();
        uint8_t again[platform::kDiscoveryAnswerSize];
        platform::writeDiscoveryAnswer(provider, info, again);
        if (again[6] != data[6] || std::memcmp(again + 8, data + 8, 32 + 28) != 0) std::abort();
    }
    return 0;
}
