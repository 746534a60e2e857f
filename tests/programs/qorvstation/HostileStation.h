#pragma once
// qorvstation's hostile station: a joined station of a session that sends one of the forms of
// net/HostileInputs.md, on the bare session transport.
#include <csignal>
#include <cstdint>
#include <string>

struct HostileOptions {
    std::string form;       // resend-all, resend-one, repeat-numbers, cycle, rejoin
    uint32_t address = 0;   // the host's, host order
    uint16_t port = 0;
    double rate = 200;      // records a second (resend and repeat forms)
    double seconds = 0;     // 0: until the host drops it (cycle: never)
    int target = 1;         // the slot a resend request names, or whose player it goes to
    uint32_t from = 0;      // cycle: the first local address (host order; 0 any)
    uint32_t addresses = 1; // cycle: how many addresses it goes through, one after the other;
                            // rejoin: how many it joins from at once
    std::string name = "hostile";
};

// The forms it knows.
bool isHostileForm(const std::string& form);

// Runs the form; prints what happens on standard output:
//   hostile joined id=ID slot=S              it holds its slot
//   hostile target id=ID                     resend-one: whom its requests go to
//   hostile sent=N                           every second
//   hostile dropped sent=N                   the host ended its link
//   cycle stays=N refused=N sent=N           cycle: every second and at the end
//   rejoin stays=N refused=N addresses=A     rejoin: every second and at the end (A: the
//                                            addresses that have had a stay)
//   hostile ended
// Exit code 0, or 3 when it finds no session or cannot join (cycle: never joined).
int runHostile(const HostileOptions& options, const volatile std::sig_atomic_t& stop);

namespace platform {
struct SessionId;
}
// The rejoin form (RejoinStations.cpp).
int runRejoin(const HostileOptions& options, const platform::SessionId& instance, const volatile std::sig_atomic_t& stop);
