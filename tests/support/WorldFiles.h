#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// The world's data files for tests, as bytes: every word after the version through the
// scrambler, as the game reads them.

// Data/Component.dat: the version, then per table (head, chest, arm, leg, booster, item) its
// count and its record images.
struct ComponentFileSource {
    int32_t version = 4612;
    std::vector<std::string> tables[6];
    // A count word other than the number of records (INT32_MIN: the number of records).
    int32_t countOverride[6] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
};
std::string componentFileBytes(const ComponentFileSource& source);

// Data/Item.dat: the version, the count and the 144-byte records.
std::string itemFileBytes(const std::vector<std::string>& records, int32_t version = 4609, int32_t count = INT32_MIN);

// Both databases without records under gameDir/Data, so a Console can be built there.
void writeEmptyWorldDatabases(const std::string& gameDir);

// A stage file's sections 1 to 4 (plain) holding nothing: no objects, no play points, no
// mission, no actor types and no spawn records.
std::vector<std::string> emptyStageSections();

// The scrambled form of plain bytes.
std::string scrambledBytes(const std::string& plain);
