// Seeds for the settings store's parser, and the `seed-registry` command that writes the
// server selection a launcher would leave.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Registry.h"
#include "platform/registry/RegistryFile.h"

namespace {

bool registrySeeds(const std::string& dir) {
    platform::RegistryFile file;
    auto& select = file.addKey("SOFTWARE\\QorvArena\\SelectServer");
    platform::RegistryFile::setValue(select, "TcpDNS", platform::kRegistryString, std::string("127.0.0.1\0", 10));
    platform::RegistryFile::setValue(select, "TcpPort", platform::kRegistryDword, std::string("\x10\x27\0\0", 4));
    auto& character = file.addKey("SOFTWARE\\QorvArena\\Character");
    platform::RegistryFile::setValue(character, "Name", platform::kRegistryString,
                                     std::string("Qorv\xc7\xd1\"\\\0\0", 10));
    platform::RegistryFile::setValue(character, "Odd", 3, std::string("\x01\xff", 2));
    file.addKey("Empty\\Key");
    return qorvdata::writeFile(dir + "/store.ini", file.format()) &&
           qorvdata::writeFile(dir + "/crlf.ini", std::string("; c\r\n[A]\r\n\"v\"=dword:0000000a\r\n")) &&
           qorvdata::writeFile(dir + "/empty.ini", std::string());
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"registry", registrySeeds});

}  // namespace
