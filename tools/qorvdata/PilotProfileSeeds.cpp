// Seeds for the pilot readers, written with the store's own writers: a new pilot's profile, one
// that has won every skirmish stage, one cut short after its block's header, and a list of three.
#include <cstring>
#include <string>

#include "Registry.h"
#include "hangar/ProfileFormat.h"

namespace {
std::string profileFile(const ProfileBlock& block) {
    uint8_t filler[kProfileFillerSize];
    for (size_t i = 0; i < sizeof filler; ++i) filler[i] = static_cast<uint8_t>((i * 37) % (kFillerByteLimit + 1));
    return formatProfileFile(block, filler);
}

bool pilotProfileSeeds(const std::string& dir) {
    ProfileBlock fresh, veteran;
    setDefaultProfileBlock(fresh, "Ace", 0);
    setDefaultProfileBlock(veteran, "Veteran", 8);
    veteran.progress = kTopSkirmishProgress;
    const int32_t parts[5] = {18, 12, 16, 18, 14};
    std::memcpy(veteran.parts, parts, sizeof parts);
    veteran.paint[2][1] = -0.5f;
    const std::string full = profileFile(veteran);
    return qorvdata::writeFile(dir + "/default.qvs", profileFile(fresh)) &&
           qorvdata::writeFile(dir + "/progress16.qvs", full) &&
           qorvdata::writeFile(dir + "/short.qvs", full.substr(0, kProfileBlockOffset + 300));
}

bool pilotListSeeds(const std::string& dir) {
    PilotListEntry entries[3] = {};
    const char* names[3] = {"Ace", "Bolt", "Cap"};
    for (int i = 0; i < 3; ++i) {
        entries[i].slot = i;
        std::strcpy(entries[i].name, names[i]);
        entries[i].character = 2 * i;
    }
    PilotListHeader header{3, 1, 0, 1, "Bolt"};
    return qorvdata::writeFile(dir + "/three.dat", formatPilotList(header, entries, 3));
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"pilotprofile", pilotProfileSeeds});
QORVDATA_REGISTER(qorvdata::SeedMaker{"pilotlist", pilotListSeeds});
}  // namespace
