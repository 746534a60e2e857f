// MATHFUNC.TBL: any bytes are refused or give tables within the ranges the game relies on.
#include <cmath>
#include <string>

#include <cstdint>

#include "engine/MathFunction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!loadMathFunctionTableFrom(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    for (int i = 0; i < kAngleTableSize; ++i)
        if (!(std::fabs(sinTable[i]) <= 1.0f && std::fabs(cosTable[i]) <= 1.0f && std::isfinite(tanTable[i])))
            __builtin_trap();
    for (uint32_t v : randomTable)
        if (v > 32767u) __builtin_trap();
    return 0;
}
