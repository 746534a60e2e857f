// ske animations: any bytes give a skeleton that samples safely, or a termination.
#include <initializer_list>

#include "engine/ClassTags.h"
#include "engine/Skeleton.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Loads each input as a skeleton into this one static block and samples its transforms; a
// termination, thrown as FuzzTerminated, is a normal end.
alignas(16) unsigned char memory[1 << 20];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    FILE* file = fuzzOpenBytes(data, size);
    if (!file) return 0;
    Skeleton skeleton;
    try {
        skeleton.loadSkeFormatFrom(file, memory, sizeof memory, "fuzz.ske");
        Matrix4 m;
        // With a nodeCount of 3 the indices run from 0 to 3, one past the last node, and -1 and 2
        // put the phase outside 0 to 1.
        for (int i = 0; i <= skeleton.nodeCount; ++i)
            for (float phase : {-1.0f, 0.0f, 0.37f, 1.0f, 2.0f}) skeleton.getTransformBy(m, i, phase);
    } catch (const FuzzTerminated&) {
    }
    // Reached after a termination too, so no input leaves its stream open.
    std::fclose(file);
    return 0;
}
