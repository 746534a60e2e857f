// Data/Item.dat: any bytes give item types within the table, their names ended, or a
// termination. Named types would load their models; the target's manager holds none, so a
// named type ends the run at its model.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/Stage.h"

namespace {
Stage* stage;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    stage = new Stage;
    return 0;
}

// The input is the file's bytes, read from memory as the game reads the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    FILE* f = fuzzOpenBytes(data, size);
    if (!f) return 0;
    try {
        stage->loadItemInfoFrom(f, "Data/Item.dat");
    } catch (const FuzzTerminated&) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);
    if (stage->numOfItemType < 0 || stage->numOfItemType > kItemTypeCapacity) __builtin_trap();
    for (int i = 0; i < stage->numOfItemType; ++i) {
        const ItemTypeInfo& t = stage->itemTypeInfo[i];
        if (!std::memchr(t.image.bytes, 0, 64) || !std::memchr(t.image.textAt(itemTypeWord::modelName), 0, 64))
            __builtin_trap();
    }
    return 0;
}
