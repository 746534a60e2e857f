// Seeds for the settings store's parser, and the `seed-registry` command that writes the
// server selection a launcher would leave.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Registry.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryStore.h"
#include "shell/RegistrySettings.h"

namespace {

bool registrySeeds(const std::string& dir) {
    platform::RegistryFile file;
    auto& select = file.addKey("SOFTWARE\\QorvArena\\SelectServer");
    // The explicit length keeps the closing zero byte as part of the value: nine characters and
    // the zero make 10.
    platform::RegistryFile::setValue(select, "TcpDNS", platform::kRegistryString, std::string("127.0.0.1\0", 10));
    // The port as four bytes, lowest first: 0x2710, which is 10000.
    platform::RegistryFile::setValue(select, "TcpPort", platform::kRegistryDword, std::string("\x10\x27\0\0", 4));
    auto& character = file.addKey("SOFTWARE\\QorvArena\\Character");
    // Mixes bytes above 127, a quote, a backslash and two closing zeros, so the formatted seed has
    // to represent characters that plain text would not exercise.
    platform::RegistryFile::setValue(character, "Name", platform::kRegistryString,
                                     std::string("Qorv\xc7\xd1\"\\\0\0", 10));
    platform::RegistryFile::setValue(character, "Odd", 3, std::string("\x01\xff", 2));
    // A key without values is a case of its own for the parser.
    file.addKey("Empty\\Key");
    // The first seed comes from the store's own formatter. The second is written by hand to bring
    // in CRLF line ends and a comment line, and the third is a file of no bytes.
    return qorvdata::writeFile(dir + "/store.ini", file.format()) &&
           qorvdata::writeFile(dir + "/crlf.ini", std::string("; c\r\n[A]\r\n\"v\"=dword:0000000a\r\n")) &&
           qorvdata::writeFile(dir + "/empty.ini", std::string());
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"registry", registrySeeds});

bool portOf(const std::string& text, uint32_t& port) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Testing *end refuses trailing text such as "80x". Empty text needs its own test, because
    // strtol then stops at the terminator at once. port is set only on success.
    if (text.empty() || *end || v < 1 || v > 65535) return false;
    port = static_cast<uint32_t>(v);
    return true;
}

// What the outside launcher did before the game starts: the server selection, here both
// lobby servers on this machine. An existing selection is left as it is.
int seedRegistry(const std::vector<std::string>& args) {
    uint32_t gamePort = 0, ladderPort = 0;
    // Both ports are checked before the store is opened, so a typing error changes nothing.
    if (args.size() != 2 || !portOf(args[0], gamePort) || !portOf(args[1], ladderPort)) {
        std::fprintf(stderr, "usage: qorvdata seed-registry GAME_SERVER_PORT LADDER_SERVER_PORT\n");
        return 2;
    }
    platform::RegistryKey key;
    platform::RegistryStatus status = platform::openRegistryKey(kSelectServerKey, key);
    // A key that opens is enough to stop here with success; its values are not compared with the
    // ports given.
    if (status == platform::RegistryStatus::ok) return 0;
    bool created = false;
    // Only a missing key is created. Other failures skip all the writes and reach the report
    // below.
    if (status == platform::RegistryStatus::notFound)
        status = platform::createRegistryKey(kSelectServerKey, key, &created);
    const char host[] = "127.0.0.1";
    // sizeof includes the closing zero, so 10 bytes are passed. Each write runs only while status
    // is ok, so the first failure is the one reported.
    if (status == platform::RegistryStatus::ok) status = platform::setRegistryString(key, "TcpDNS", host, sizeof host);
    if (status == platform::RegistryStatus::ok)
        status = platform::setRegistryString(key, "LadderDNS", host, sizeof host);
    if (status == platform::RegistryStatus::ok) status = platform::setRegistryDword(key, "TcpPort", gamePort);
    if (status == platform::RegistryStatus::ok) status = platform::setRegistryDword(key, "LadderPort", ladderPort);
    if (status != platform::RegistryStatus::ok) {
        std::fprintf(stderr, "qorvdata: the server selection could not be written to %s: %s\n",
                     platform::registryFilePath().c_str(), platform::registryLastError().c_str());
        return 1;
    }
    std::printf("qorvdata: server selection written to %s (game server port %u, ladder server port %u)\n",
                platform::registryFilePath().c_str(), gamePort, ladderPort);
    return 0;
}

QORVDATA_REGISTER(qorvdata::Command{"seed-registry", "GAME_PORT LADDER_PORT  server selection on 127.0.0.1 when none is stored",
                                    seedRegistry});

}  // namespace
