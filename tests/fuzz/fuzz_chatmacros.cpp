// Chat.scp: any bytes give 100 terminated macros of at most 56 characters.
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/ConsoleFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadBytes(data, size, [](FILE* file) {
        static char macros[kChatMacroCount][kChatMacroSize];
        readChatMacrosFrom(file, macros);
        for (const auto& macro : macros)
            if (strnlen(macro, kChatMacroSize) > kChatMacroSize - 1) __builtin_trap();
    });
}
