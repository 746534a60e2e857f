#pragma once
// qorvstation's fake host: a host of the link protocol written for the tests, that answers
// discovery and welcomes one joiner as a host does, gives it slot 1, and then does to it one of
// the things a hostile host could.
#include <csignal>
#include <cstdint>
#include <string>

struct FakeHostOptions {
    // chat-flood (guaranteed chat), fresh-players (player-joined, each a new id), jumping-records
    // (the host's records, each number two past the last), long-losses (the host's records in
    // runs of 40, 100 lost after each), no-slot (no slot is given), close (the session is
    // closed at once)
    std::string form;
    uint16_t port = 0;  // the session port it hosts on
    double rate = 0;    // messages a second once a joiner is in (0: the form's own)
    double seconds = 0; // 0: until stopped
};

bool isFakeHostForm(const std::string& form);

// Runs the fake host; prints what happens on standard output:
//   fakehost port=P
//   fakehost joined id=ID        a joiner was welcomed
//   fakehost sent=N              every second, the flood's messages so far
//   fakehost left id=ID          the joiner's link ended
// Exit code 0, or 3 when the port cannot be had.
int runFakeHost(const FakeHostOptions& options, const volatile std::sig_atomic_t& stop);
