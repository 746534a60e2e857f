// ASE animations: any text gives a skeleton that samples safely, or a termination.
#include <initializer_list>

#include "engine/Skeleton.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        Skeleton skeleton;
        skeleton.loadAseFormatFrom(file, fuzzReservedMemory, sizeof fuzzReservedMemory, "fuzz.ase");
        Matrix4 m;
        for (int i = 0; i < skeleton.nodeCount; ++i)
            for (float phase : {0.0f, 0.5f, 1.0f}) skeleton.getTransformBy(m, i, phase);
    });
}
