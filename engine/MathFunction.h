#pragma once
#include <cstdint>
#include <string>

#include "engine/Angle.h"

constexpr int kAngleTableSize = 3600;
constexpr int kRandomTableSize = 4096;
// MATHFUNC.TBL: sine, cosine and tangent tables (float32), then the random table (uint32).
constexpr int kMathFunctionFileSize = 3 * kAngleTableSize * 4 + kRandomTableSize * 4;
static_assert(kMathFunctionFileSize == 59584);

extern float sinTable[kAngleTableSize];
extern float cosTable[kAngleTableSize];
extern float tanTable[kAngleTableSize];
extern uint32_t randomTable[kRandomTableSize];
// Shared by every caller; never reset.
extern uint32_t randomCounter;

inline float angleSin(int angle) { return sinTable[angleIndex(angle)]; }
inline float angleCos(int angle) { return cosTable[angleIndex(angle)]; }
inline float angleTan(int angle) { return tanTable[angleIndex(angle)]; }
// The next value of the random table, 0..32767; callers reduce it themselves.
inline uint32_t drawRandom() { return randomTable[randomCounter++ & (kRandomTableSize - 1)]; }
// The next value modulo n; the value is drawn in any case, and 0 is given when n < 1.
inline int drawRandomBelow(int n) {
    const uint32_t r = drawRandom();
    return n < 1 ? 0 : static_cast<int>(r % static_cast<uint32_t>(n));
}

// Reads MATHFUNC.TBL into the tables, writing it first when it is missing, short or damaged.
void initMathFunction();
// Computes the tables and writes MATHFUNC.TBL.
void makeMathFunctionTableFile();

// The tables from a file's bytes; false (tables untouched) for a wrong size or values no
// generator makes.
bool loadMathFunctionTableFrom(const std::string& bytes);

// The file's bytes for the computed tables (also used by the content compiler).
std::string buildMathFunctionTableBytes();
