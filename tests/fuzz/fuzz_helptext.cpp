// Help.txt: any text gives 30 terminated lines of at most 61 characters.
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/ConsoleFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        static char lines[kHelpLineCount][kHelpLineSize];
        readHelpLinesFrom(file, lines);
        for (const auto& line : lines)
            if (strnlen(line, kHelpLineSize) > 61) __builtin_trap();
    });
}
