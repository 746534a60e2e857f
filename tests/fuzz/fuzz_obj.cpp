// obj meshes: any text gives a shape inside its reserved memory, or a termination.
#include "engine/ClassTags.h"
#include "engine/Shape.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
alignas(16) unsigned char memory[1 << 20];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    FILE* file = fuzzOpenBytes(data, size);
    if (!file) return 0;
    Shape shape;
    try {
        shape.loadObjFormatFrom(file, memory, sizeof memory, "fuzz.obj");
        int total = 0;
        for (int i = 0; i < shape.partCount; ++i) total += shape.part(i).vertexCount;
        if (total != shape.vertexCount) __builtin_trap();
    } catch (const FuzzTerminated&) {
    }
    std::fclose(file);
    return 0;
}
