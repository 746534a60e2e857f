// shp meshes: any bytes give a shape whose arrays and indices stay inside its block, or a termination.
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
        shape.loadShpFormatFrom(file, memory, sizeof memory, "fuzz.shp");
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
    } catch (const FuzzTerminated&) {
    }
    std::fclose(file);
    return 0;
}
