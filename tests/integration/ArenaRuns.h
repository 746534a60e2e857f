#pragma once
// Runs of the real game that play in the arena lobby against the game server of the test.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "tests/integration/ScriptedGameRun.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/LoopbackLobbyServer.h"

inline constexpr int kM = 50, kC = 46, kP = 25, kJ = 36, kO = 24, kT = 20, kReturn = 28;

// The game server of the test, and a session port of the run's own, so that runs side by side
// do not host on one port; runs that meet in one game are given one port.
struct ArenaRun : ScriptedGameRun {
    uint16_t sessionPort = freeStationPort();

    ArenaRun() : ScriptedGameRun({"save"}) {}
    bool start(const std::string& script, ProgramRun& program, int gamePort) {
        return ScriptedGameRun::start(script, program, registry(gamePort));
    }
    bool run(const std::string& script, ProgramRun& program, int gamePort) {
        return ScriptedGameRun::run(script, program, registry(gamePort));
    }

private:
    std::string registry(int gamePort) const {
        char ports[160];
        std::snprintf(ports, sizeof ports, "\"TcpPort\"=dword:%08x\n\"SessionPort\"=dword:%08x\n", gamePort,
                      sessionPort);
        return std::string("[SOFTWARE\\QorvArena\\SelectServer]\n") + ports;
    }
};

// The room records of the registrations (request 10) the game server received.
inline std::vector<GameRoomRecord> registeredRooms(LoopbackLobbyServer& server) {
    std::vector<GameRoomRecord> rooms;
    for (const auto& r : server->received()) {
        if (r.type != LOBBY_GAME_ROOM_OPEN || r.body.size() < kGameRoomRecordSize) continue;
        GameRoomRecord room{};
        readGameRoomRecord(reinterpret_cast<const unsigned char*>(r.body.data()), room);
        rooms.push_back(room);
    }
    return rooms;
}
