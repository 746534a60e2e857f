/*
 * Fills the sine, cosine, tangent and random tables from a table file, and builds that file when
 * it cannot be read or fails its checks. Computed values reach the public tables only by being
 * written and read back, so a run that builds the file goes through the same path as one that
 * finds it. initMathFunction has to run before the tables are used, since until then they hold
 * zeros.
 */
#include "engine/MathFunction.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/ByteOrder.h"
#include "engine/ClassTag.h"
#include "platform/base/GamePath.h"

float sinTable[kAngleTableSize];
float cosTable[kAngleTableSize];
float tanTable[kAngleTableSize];
uint32_t randomTable[kRandomTableSize];
uint32_t randomCounter = 0;

namespace {
const char kTableFile[] = "MATHFUNC.TBL";

// The order of the members is the order in the file; encode and decode have to walk it alike.
struct Tables {
    float sine[kAngleTableSize];
    float cosine[kAngleTableSize];
    float tangent[kAngleTableSize];
    uint32_t random[kRandomTableSize];
};

void computeTables(Tables& t) {
    // pi in single precision over 1800, the angle worked out in extended precision; so the
    // tangent at 900 and 2700 is large and finite.
    const long double step = 0.0017453293005625407L;
    // Index i stands for i tenths of a degree, so 900 is 90 degrees.
    for (int i = 0; i < kAngleTableSize; ++i) {
        long double angle = static_cast<long double>(i) * step;
        long double c = std::cos(angle);
        float s = static_cast<float>(std::sin(angle));
        t.sine[i] = s;
        t.cosine[i] = static_cast<float>(c);
        t.tangent[i] = static_cast<float>(static_cast<long double>(s) / c);
    }
    // The classic linear congruential generator from its initial seed.
    uint32_t seed = 1;
    for (int i = 0; i < kRandomTableSize; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator counts on. The first step
        // gives 214013 + 2531011 = 2745024, whose bits from 16 up are 41.
        seed = seed * 214013u + 2531011u;
        t.random[i] = (seed >> 16) & 32767u;
    }
}

std::string encode(const Tables& t) {
    std::string bytes(kMathFunctionFileSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (float v : t.sine) storeF32(p, v), p += 4;
    for (float v : t.cosine) storeF32(p, v), p += 4;
    for (float v : t.tangent) storeF32(p, v), p += 4;
    for (uint32_t v : t.random) storeU32(p, v), p += 4;
    return bytes;
}

// A table file of the wrong size or with values no generator makes is rebuilt, not used.
bool decode(const std::string& bytes, Tables& t) {
    if (bytes.size() != static_cast<size_t>(kMathFunctionFileSize)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (float& v : t.sine) {
        v = loadF32(p), p += 4;
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (!(v >= -1.0f && v <= 1.0f)) return false;
    }
    for (float& v : t.cosine) {
        v = loadF32(p), p += 4;
        if (!(v >= -1.0f && v <= 1.0f)) return false;
    }
    for (float& v : t.tangent) {
        v = loadF32(p), p += 4;
        if (!std::isfinite(v)) return false;
    }
    for (uint32_t& v : t.random) {
        v = loadU32(p), p += 4;
        if (v > 32767u) return false;
    }
    return true;
}

bool readTableFile() {
    std::string bytes;
    return platform::readWholeFile(kTableFile, bytes) && loadMathFunctionTableFrom(bytes);
}
}  // namespace

bool loadMathFunctionTableFrom(const std::string& bytes) {
    static Tables t;
    // decode may stop halfway with t partly overwritten; the public tables are copied only after
    // it succeeds, so they keep their old values on failure.
    if (!decode(bytes, t)) return false;
    std::copy(std::begin(t.sine), std::end(t.sine), sinTable);
    std::copy(std::begin(t.cosine), std::end(t.cosine), cosTable);
    std::copy(std::begin(t.tangent), std::end(t.tangent), tanTable);
    std::copy(std::begin(t.random), std::end(t.random), randomTable);
    return true;
}

std::string buildMathFunctionTableBytes() {
    static Tables t;
    computeTables(t);
    return encode(t);
}

void makeMathFunctionTableFile() {
    std::string bytes = buildMathFunctionTableBytes();
    if (!platform::writeFileAtomically(kTableFile, bytes.data(), bytes.size()))
        errorTermination("can't open file MATHFFUNC.TBL in makeMathFunctionTableFile()");
}

void initMathFunction() {
    if (readTableFile()) return;
    makeMathFunctionTableFile();
    // The new file has to pass the same checks as a found one, and this read is what fills the
    // tables.
    if (!readTableFile()) errorTermination("can't open file MATHFUNC.TBL in initMathFunction()");
}
