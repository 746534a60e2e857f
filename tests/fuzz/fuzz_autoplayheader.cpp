// Auto-play files: any bytes give a header read whole, a wrong version or a short file; a
// header read whole has the version and a terminated title, and the records after it are read
// whole until the file ends or cuts one short.
#include <cstdio>
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/ConsoleFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        AutoPlayHeader header;
        const AutoPlayHeaderRead read = readAutoPlayHeaderFrom(file, header);
        if (read == AutoPlayHeaderRead::ok && header.version != kAutoPlayVersion) __builtin_trap();
        if (strnlen(header.title, sizeof header.title) >= sizeof header.title) __builtin_trap();
        if (read != AutoPlayHeaderRead::ok) return;
        const long start = std::ftell(file);
        AutoPlayRecord record;
        long records = 0;
        while (readAutoPlayRecordFrom(file, record)) ++records;
        std::fseek(file, 0, SEEK_END);
        if (records != (std::ftell(file) - start) / kAutoPlayRecordSize) __builtin_trap();
    });
}
