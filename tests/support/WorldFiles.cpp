/*
 * Builds world data files in memory for tests. Both formats start with a plain version word,
 * followed by scrambled data in which a record count precedes the records. The component file
 * repeats the count and records for six tables, while the item file has them once.
 */
#include "tests/support/WorldFiles.h"

#include <filesystem>
#include <fstream>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"

namespace {
std::string word(int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}
}  // namespace

std::string scrambledBytes(const std::string& plain) {
    std::string out = plain;
    for (char& c : out) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
    return out;
}

std::string componentFileBytes(const ComponentFileSource& source) {
    std::string out = word(source.version);
    for (int t = 0; t < 6; ++t) {
        // INT32_MIN means the real number of records. Another value is written as it stands, so an
        // override of 5 over two records gives a count that disagrees with the data.
        const int32_t count = source.countOverride[t] != INT32_MIN ? source.countOverride[t]
                                                                    : static_cast<int32_t>(source.tables[t].size());
        std::string plain = word(count);
        for (const std::string& record : source.tables[t]) plain += record;
        out += scrambledBytes(plain);
    }
    return out;
}

std::string itemFileBytes(const std::vector<std::string>& records, int32_t version, int32_t count) {
    std::string plain = word(count != INT32_MIN ? count : static_cast<int32_t>(records.size()));
    for (const std::string& record : records) plain += record;
    return word(version) + scrambledBytes(plain);
}

void writeEmptyWorldDatabases(const std::string& gameDir) {
    std::filesystem::create_directories(gameDir + "/Data");
    std::ofstream(gameDir + "/Data/Component.dat", std::ios::binary) << componentFileBytes({});
    std::ofstream(gameDir + "/Data/Item.dat", std::ios::binary) << itemFileBytes({});
}

// Four sections of zero words, unscrambled: 4, 4, 12 and 8 bytes long.
std::vector<std::string> emptyStageSections() {
    return {word(0), word(0), word(0) + word(0) + word(0), word(0) + word(0)};
}
