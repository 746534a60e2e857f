#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "net/LobbyRecords.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/TestMainWindow.h"

// The real lobby client against the loopback server on a thread, its notices delivered by
// the real window and its procedure as the main loop's passes deliver them. The client's
// clock is a counter the test moves; the sockets run in real time.
struct LobbyFixture : ::testing::Test {
    LoopbackLobbyServer server;
    std::unique_ptr<TestMainWindow> window;

    void SetUp() override;
    void TearDown() override;

    // Main-loop passes until done() holds or the bound of real time ran out.
    bool pumpUntil(const std::function<bool()>& done, int realMs = 5000);
    // Passes for a while of real time, for what must not happen.
    void pumpFor(int realMs);
    // Connects the channel and selects its notices; false when either fails.
    bool connect(int channel);
    static void advance(uint64_t ms);
    static uint64_t nowMs();
};

// A round trip the pinger takes without a network: 7 ms for every host.
int instantEcho(uint32_t address, int timeoutMs);

