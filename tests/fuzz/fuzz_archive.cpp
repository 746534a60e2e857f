// Archive directories: any bytes give a directory that finds its own entries, or a termination.
#include <cstring>

#include "engine/ClassTags.h"
#include "engine/ItemArchive.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    FILE* file = fuzzOpenBytes(data, size);
    // An empty input gives no file, so there is nothing to open.
    if (!file) return 0;
    ItemArchive archive;
    try {
        archive.openFrom(file, "fuzz.dat", shapeManagerTag);
        for (int i = 0; i < archive.count(); ++i) {
            const char* name = archive.entries()[i].name;
            int found = archive.findItemBy(name);
            // Names are compared instead of indices, because with duplicate names the search may
            // return another entry than i.
            if (found < 0 || compareItemNames(archive.entries()[found].name, name) != 0) __builtin_trap();
            // The item is read as well as found, so its place in the file is used too; getting
            // fewer than 8 bytes is no failure.
            FILE* item = archive.getItemFileBy(name, shapeManagerTag);
            unsigned char probe[8];
            (void)std::fread(probe, 1, sizeof probe, item);
        }
        (void)archive.findItemBy("NOT\\THERE");
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
