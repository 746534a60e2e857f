#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/ClassTag.h"

// Reports in a fuzz run are expected: they are swallowed, and a termination unwinds to the
// target instead of ending the process.
struct FuzzTerminated {};

inline void fuzzIgnoreReport(const char*, const char*) {}
[[noreturn]] inline void fuzzThrowTermination() { throw FuzzTerminated{}; }

inline void fuzzInstallHooks() {
    setErrorDisplayHook(fuzzIgnoreReport);
    setTerminationHook(fuzzThrowTermination);
}

// The input as a read-only file (null for an empty input).
inline FILE* fuzzOpenBytes(const uint8_t* data, size_t size) {
    if (size == 0) return nullptr;
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}
