// Text table reader: any bytes give at most the capacity of terminated lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shell/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextTableLine table[64];
    int count = parseTextMessages(std::string_view(reinterpret_cast<const char*>(data), size), table, 64);
    if (count < 0 || count > 64) std::abort();
    for (const TextTableLine& line : table)
        if (line[kTextTableLineSize - 1] != 0) std::abort();
    return 0;
}
