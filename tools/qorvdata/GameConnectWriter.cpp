// The game-connect file qorvwl.dat, as the outside launcher leaves it for a quick launch.
#include <cstdio>
#include <string>
#include <vector>

#include "Registry.h"

namespace qorvdata {
namespace {

const char* const kKeys[] = {"gamename", "secret", "password", "gametype", "maxplayer", "map", "fraglimit", "timelimit"};

// The match is on the whole name and on case: "map" passes, "Map" and "maps" do not.
bool knownKey(const std::string& key) {
    for (const char* k : kKeys)
        if (key == k) return true;
    return false;
}

// qorvdata game-connect FILE KEY VALUE...: one "key value" line each, CR LF ended, after a
// comment line.
int gameConnect(const std::vector<std::string>& args) {
    // FILE comes first and pairs follow, so a valid count is odd. FILE alone passes and writes
    // just the comment line; FILE map leaves a key without its value and gets the usage text.
    if (args.empty() || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: qorvdata game-connect FILE [KEY VALUE]...\n");
        return 2;
    }
    std::string text = "// game settings of the launcher\r\n";
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        // A blank separates key from value and a line end closes the pair, so a value may hold
        // neither: "Red Base" is refused. The text is still in memory here, so a refusal leaves
        // the file untouched.
        if (!knownKey(args[i]) || args[i + 1].empty() || args[i + 1].find_first_of(" \t\r\n") != std::string::npos) {
            std::fprintf(stderr, "qorvdata: game-connect: \"%s %s\" is no key and one-word value\n", args[i].c_str(),
                         args[i + 1].c_str());
            return 2;
        }
        text += args[i] + " " + args[i + 1] + "\r\n";
    }
    // Exit code 1 means the write failed; wrong arguments return 2.
    return writeFile(args[0], text) ? 0 : 1;
}

// These texts go straight to writeFile because gameConnect would refuse several of them, such as
// the two-word game name. In numbers.dat, -2147483649 lies one below the smallest 32-bit integer.
bool gameConnectSeeds(const std::string& dir) {
    return writeFile(dir + "/host.dat",
                     "// launcher\r\ngamename Test\r\nsecret 1\r\npassword abc\r\ngametype 3\r\nmaxplayer 8\r\n"
                     "map 1\r\nfraglimit 10\r\ntimelimit 5\r\n") &&
           writeFile(dir + "/chained.dat", "gamename map 3\n //gamename x\ngamename Red Base maxplayer 8 timelimit\n") &&
           writeFile(dir + "/long.dat", "gamename " + std::string(70, 'A') + " map 7 " + std::string(150, 'B') + "\n") &&
           writeFile(dir + "/numbers.dat", "map -2147483649\nfraglimit 99999999999\ngametype +13x\nsecret -\n");
}

}  // namespace

QORVDATA_REGISTER(Command{"game-connect", "FILE [KEY VALUE]...   write a game-connect file (qorvwl.dat)", gameConnect});
QORVDATA_REGISTER(SeedMaker{"gameconnect", gameConnectSeeds});

}  // namespace qorvdata
