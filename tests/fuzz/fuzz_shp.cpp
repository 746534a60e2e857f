// shp meshes: any bytes give a shape whose arrays and indices stay inside its block, or a termination.
#include "engine/Shape.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        Shape shape;
        shape.loadShpFormatFrom(file, fuzzReservedMemory, sizeof fuzzReservedMemory, "fuzz.shp");
        const unsigned char* end = shape.data + shape.dataSize;
        for (int i = 0; i < shape.partCount; ++i) {
            const ShapePart& p = shape.part(i);
            if (reinterpret_cast<const unsigned char*>(p.texCoords() + p.vertexCount) > end) __builtin_trap();
            for (int g = 0; g < p.groupCount; ++g) {
                const PrimitiveGroup& group = p.groups()[g];
                for (int k = 0; k < group.indexCount; ++k)
                    if (group.indices()[k] < 0 || group.indices()[k] >= p.vertexCount) __builtin_trap();
            }
        }
    });
}
