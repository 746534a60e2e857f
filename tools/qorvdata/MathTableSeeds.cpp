// Seeds for the maths table reader: the real table, a short one and one with a sine past 1.
#include <string>

#include "Registry.h"
#include "engine/ByteOrder.h"
#include "engine/MathFunction.h"

namespace {
bool mathTableSeeds(const std::string& dir) {
    std::string table = buildMathFunctionTableBytes();
    std::string damaged = table;
    storeF32(reinterpret_cast<unsigned char*>(damaged.data()) + 4 * 900, 2.0f);
    return qorvdata::writeFile(dir + "/table", table) && qorvdata::writeFile(dir + "/short", table.substr(0, 1000)) &&
           qorvdata::writeFile(dir + "/sine", damaged);
}
QORVDATA_REGISTER(qorvdata::SeedMaker{"mathtable", mathTableSeeds});
}  // namespace
