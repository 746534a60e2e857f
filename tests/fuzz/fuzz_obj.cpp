// obj meshes: any text gives a shape inside its reserved memory, or a termination.
#include "engine/Shape.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        Shape shape;
        shape.loadObjFormatFrom(file, fuzzReservedMemory, sizeof fuzzReservedMemory, "fuzz.obj");
        int total = 0;
        for (int i = 0; i < shape.partCount; ++i) total += shape.part(i).vertexCount;
        if (total != shape.vertexCount) __builtin_trap();
    });
}
