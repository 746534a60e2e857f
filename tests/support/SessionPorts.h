#pragma once
#include <cstdint>

// The UDP port of a session host that a test starts. A port picked by binding port 0 and
// letting it go comes from the range the system hands out to every unbound socket, so any
// station's discovery or link socket may take it before the host binds it seconds later; and
// another test run picking at the same moment may be handed the same one. The ports handed out
// here lie outside that range (never the game's default session port), and each stays
// reserved for this process until it ends, by a lock that every test run on the machine
// respects. Falls back to a port from the system's range, with a report on standard error,
// when none is left.
uint16_t reserveSessionPort();
