// Seeds of the online lobby's ranking page, as tests/fuzz/fuzz_onlineranking.cpp reads them:
// tab, page, count byte, then ranking entries written with the protocol's own writer.
#include <cstring>
#include <string>

#include "Registry.h"
#include "net/LobbyRecords.h"

namespace {

std::string entry(const char* name, float rating, int kills, int points, int level) {
    // Starts from zero, so fields not set below have fixed bytes and the seed comes out the same
    // on each run.
    RankingEntry r{};
    setTextField(r.name, name);
    r.rating = rating;
    r.kills = kills;
    r.points = points;
    r.level = level;
    r.ratio = 50.0f;
    unsigned char b[kRankingEntrySize];
    writeRankingEntry(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::string page(int n, float rating, int level) {
    std::string s;
    // Rating and level stay equal down the page while kills fall by 1 and points by 10: 10 and
    // 1000, then 9 and 990.
    for (int i = 0; i < n; ++i) s += entry("pilot", rating, 10 - i, 1000 - 10 * i, level);
    return s;
}

bool onlineRankingSeeds(const std::string& dir) {
    // The braces make a string of three bytes, zeros included; a literal of zeros would end at its
    // first byte.
    const std::string ties = std::string{0, 0, 0} + page(10, 75.0f, 4) + page(3, 75.0f, 4);
    const std::string shortPage = std::string{1, 7, 0} + page(4, 10.0f, 20);
    const std::string lastPage = std::string{2, 99, 0} + page(10, 1.0f, 99);
    // The count byte is 0x85, 133 when read unsigned, though three entries follow; the first has
    // an empty name and a negative level.
    const std::string hostile = std::string{3, 5, '\x85'} + entry("", 0, 0, 0, -4) + page(2, 0, 0);
    return qorvdata::writeFile(dir + "/ties.bin", ties) && qorvdata::writeFile(dir + "/short.bin", shortPage) &&
           qorvdata::writeFile(dir + "/last-page.bin", lastPage) && qorvdata::writeFile(dir + "/hostile.bin", hostile);
}

}  // namespace

QORVDATA_REGISTER(qorvdata::SeedMaker{"onlineranking", onlineRankingSeeds});
