// Seeds of the arena lobby's list: a ping table, the game server's rooms (written with the
// protocol's own writer) and LAN sessions, as tests/fuzz/fuzz_arenarooms.cpp reads them.
#include <cstring>
#include <string>

#include "Registry.h"
#include "net/LobbyRecords.h"

namespace {

std::string room(const char* title, const char* host, uint8_t map, uint8_t type, uint8_t passworded) {
    GameRoomRecord r{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, title);
    setTextField(r.hostAddress, host);
    r.map = map;
    r.gameType = type;
    r.maxPlayers = 8;
    r.players = 2;
    r.passwordFlag = passworded;
    if (passworded) std::memcpy(r.password, "secret12", sizeof r.password);
    unsigned char b[kGameRoomRecordSize];
    writeGameRoomRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// A host's ping entry: time in ms (little-endian) and whether it is done.
std::string ping(int ms, bool done) {
    return std::string{static_cast<char>(ms & 0xff), static_cast<char>((ms >> 8) & 0xff), static_cast<char>(done)};
}

// A LAN session: map value, maximum, type, players, limits, a byte of filler, name, host.
std::string session(const char* name, uint16_t mapAndCustom, uint8_t players) {
    std::string s{static_cast<char>(mapAndCustom & 0xff), static_cast<char>(mapAndCustom >> 8), 8, 3,
                  static_cast<char>(players), 20, 10, 0};
    std::string field(70, '\0');
    field.replace(0, std::strlen(name), name);
    std::string host(16, '\0');
    host.replace(0, 9, "127.0.0.1");
    return s + field + host;
}

bool arenaRoomSeeds(const std::string& dir) {
    const std::string three = std::string(1, '\x03') + ping(120, true) + ping(40, true) + ping(300, true) +
                              room("One", "127.0.0.1", 0, 0, 0) + room("Two", "10.0.0.2", 1, 13, 1) +
                              room("Three", "10.0.0.3", 250, 99, 0);
    const std::string silent = std::string(1, '\x02') + ping(0, true) + ping(0, false) +
                               room("Quiet", "10.0.0.4", 2, 1, 0) + room("Late", "10.0.0.5", 2, 1, 0);
    const std::string lan = std::string(1, '\x00') + session("Duel", 0x0102, 1) + session("Custom", 0x0100, 7);
    const std::string equal = std::string(1, '\x02') + ping(50, true) + ping(50, true) +
                              room("First", "10.0.0.6", 0, 0, 0) + room("Second", "10.0.0.7", 0, 0, 0) + "\x01";
    return qorvdata::writeFile(dir + "/three-pings.bin", three) && qorvdata::writeFile(dir + "/silent.bin", silent) &&
           qorvdata::writeFile(dir + "/lan.bin", lan) && qorvdata::writeFile(dir + "/equal-pings.bin", equal);
}

}  // namespace

QORVDATA_REGISTER(qorvdata::SeedMaker{"arenarooms", arenaRoomSeeds});
