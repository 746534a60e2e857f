// Auto-play headers: any bytes give a header read whole, a wrong version or a short file; a
// header read whole has the version and a terminated title.
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/ConsoleFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        AutoPlayHeader header;
        const AutoPlayHeaderRead read = readAutoPlayHeaderFrom(file, header);
        if (read == AutoPlayHeaderRead::ok && header.version != kAutoPlayVersion) __builtin_trap();
        if (strnlen(header.title, sizeof header.title) >= sizeof header.title) __builtin_trap();
    });
}
