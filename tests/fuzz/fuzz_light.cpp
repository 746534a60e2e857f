// Stage light blocks: any bytes give a pool within its bounds or a termination.
#include "engine/Light.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        static Light light;
        light.loadFrom(file, "Map/F.bfd");
        if (light.count < 0 || light.count > Light::kPoolSize || light.firstFree < 0 || light.firstFree > light.count)
            __builtin_trap();
    });
}
