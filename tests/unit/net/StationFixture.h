#pragma once
// This process as one station of a session (the session layer's globals), with stations of
// the bare transport around it that the tests speak through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/PacketChannel.h"
#include "net/SessionHooks.h"
#include "net/SessionLayer.h"
#include "net/SessionList.h"
#include "net/SessionMessages.h"
#include "platform/base/Counter.h"
#include "platform/registry/RegistryStore.h"
#include "shell/RegistrySettings.h"
#include "tests/support/TempDir.h"
#include "tests/unit/net/NetTestSupport.h"

// Little-endian message bytes, built field by field.
inline std::vector<uint8_t> messageBytes(int32_t type, std::initializer_list<uint8_t> rest = {}) {
    std::vector<uint8_t> m(4);
    for (int i = 0; i < 4; ++i) m[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> (8 * i));
    m.insert(m.end(), rest.begin(), rest.end());
    return m;
}

// A NETMSG_PACKET of the given total size for a slot, its record filled with fill.
inline std::vector<uint8_t> packetBytes(uint8_t slot, int total, uint8_t fill, int32_t recordSize = 64) {
    std::vector<uint8_t> m = messageBytes(NETMSG_PACKET, {slot});
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(static_cast<uint32_t>(recordSize) >> (8 * i)));
    m.resize(static_cast<size_t>(total), fill);
    return m;
}

inline std::vector<uint8_t> chatBytes(const std::string& text) {
    std::vector<uint8_t> m = messageBytes(NETMSG_CHAT, {0, 0, 0, 0, 0, 0, 0, 0});
    m.insert(m.end(), text.begin(), text.end());
    m.resize(text.size() + 16, 0);
    return m;
}

struct StationFixture : ::testing::Test {
    TempDir dir;
    uint16_t port = freeUdpPort();
    std::vector<std::unique_ptr<platform::SessionNetwork>> peers;  // bare stations
    std::vector<uint32_t> peerIds;

    void SetUp() override {
        setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
        ASSERT_TRUE(storePort());
        onHostedPlayerCountChanged = nullptr;
        sendEnabled = 0;
        mySlot = 0;
        chatLineReady = 0;
    }
    void TearDown() override {
        closeProvider();
        isSessionHost = 0;
        peers.clear();
        onHostedPlayerCountChanged = nullptr;
        unsetenv("QORV_REGISTRY");
    }

    // The session port this station hosts on.
    bool storePort() {
        platform::RegistryKey key;
        bool created = false;
        return platform::createRegistryKey(kSelectServerKey, key, &created) == platform::RegistryStatus::ok &&
               platform::setRegistryDword(key, "SessionPort", port) == platform::RegistryStatus::ok;
    }
    // hostSession on the session port, moved to another free port when another program took it.
    int hostHere(const char* title, int mapAndCustom, int maxPlayers, int gameType, int frag, int time) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (hostSession(title, "host", mapAndCustom, maxPlayers, gameType, frag, time, 0)) return 1;
            port = freeUdpPort();
            if (!storePort()) return 0;
        }
        return 0;
    }

    // Pumps (one main-loop pass each) until the condition holds.
    template <typename F>
    bool pumpUntil(F condition, int ms = 5000) {
        return waitUntil(
            [&] {
                platform::advanceFrame();
                pnPump();
                return condition();
            },
            ms);
    }
    // A chat line that follows what a test sent: once it is shown, all before it was taken.
    bool pumpUntilChat(const std::string& marker) {
        bool seen = pumpUntil([&] { return chatLineReady && lastChatLine && std::strstr(lastChatLine, marker.c_str()); });
        chatLineReady = 0;
        return seen;
    }

    // A bare station joining the session hosted at port.
    platform::SessionNetwork& joinPeer(const char* name, const platform::SessionId& instance) {
        auto station = std::make_unique<platform::SessionNetwork>(platform::SessionProvider::internet);
        uint32_t id = 0;
        EXPECT_EQ(station->join(kLoopbackAddress, port, kApplicationGuid, instance, name, id), platform::JoinOutcome::joined);
        peers.push_back(std::move(station));
        peerIds.push_back(id);
        return *peers.back();
    }

    static void sendFrom(platform::SessionNetwork& station, const std::vector<uint8_t>& bytes, uint32_t to = 0) {
        ASSERT_TRUE(station.send(to, true, bytes.data(), static_cast<int>(bytes.size())));
    }
};

// This station hosts; bare stations join it.
struct HostingStation : StationFixture {
    platform::SessionId instance;
    void SetUp() override {
        StationFixture::SetUp();
        ASSERT_EQ(openProvider(PROVIDER_TCPIP, nullptr), 1);
        ASSERT_EQ(hostHere("room", 3, 8, 0, 10, 10), 1);
        instance = currentInstance();
    }
    // The instance id of this station's session, as a query finds it.
    platform::SessionId currentInstance() {
        platform::SessionNetwork seeker(platform::SessionProvider::internet);
        seeker.enumerate(kLoopbackAddress, port, kApplicationGuid);
        std::vector<platform::FoundSession> found;
        EXPECT_TRUE(waitUntil([&] { return !(found = seeker.heldSessions()).empty(); }));
        return found.empty() ? platform::SessionId{} : found[0].info.instance;
    }
};

// A bare station hosts; this station joins it.
struct JoinedStation : StationFixture {
    platform::SessionNetwork host{platform::SessionProvider::internet};
    platform::SessionInfo info = testSessionInfo(kApplicationGuid, 16);
    uint32_t hostId = 0;
    void SetUp() override {
        StationFixture::SetUp();
        ASSERT_TRUE(hostOnFreePort(host, info, port, "host", hostId));
        std::string address = "127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(openProvider(PROVIDER_TCPIP, address.c_str()), 1);
        ASSERT_TRUE(waitUntil([] { return enumSessions() && getSessionCount() > 0; }));
        ASSERT_EQ(joinSession(0, &getSessionEntry(0)->sessionId, "me", 0), NET_JOINED);
        pnInit(0);
        platform::SessionEvent e;
        ASSERT_TRUE(nextEvent(host, e));
        ASSERT_EQ(e.kind, platform::SessionEvent::playerJoined);
    }
};
