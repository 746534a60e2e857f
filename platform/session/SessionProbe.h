#pragma once
#include <cstdint>

#include "platform/session/SessionWire.h"

namespace platform {

// Sends this game's discovery query to one host and waits for its answer: the round trip in
// milliseconds (at least 1), or 0 when no answer for that application came within timeoutMs.
// address is dotted IPv4 or a name and may end in ":PORT" (else defaultPort). Blocks the
// calling thread only; safe on any thread.
int probeSessionHost(const char* address, uint16_t defaultPort, const SessionId& application, int timeoutMs,
                     SessionProvider provider = SessionProvider::internet);

}  // namespace platform
