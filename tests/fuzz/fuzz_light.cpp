// Stage light blocks: any bytes give a pool within its bounds or a termination.
#include "tests/fuzz/FuzzSupport.h"
#include "engine/Light.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    FILE* file = fuzzOpenBytes(data, size);
    if (!file) return 0;
    static Light light;
    try {
        light.loadFrom(file);
        if (light.count < 0 || light.count > Light::kPoolSize || light.firstFree < 0 || light.firstFree > light.count)
            __builtin_trap();
    } catch (const FuzzTerminated&) {
    }
    std::fclose(file);
    return 0;
}
