// Pilot list reader: any list file is read without fault, its count never goes past the
// pilots the store holds, the current pilot is one of them (or 0), and the name is terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hangar/ProfileFormat.h"
#include "hangar/UserProfileStore.h"
#include "shell/Startup.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Each input is tried twice: parsed directly as a header, which must come through a format and a
// second parse unchanged, then written to disk and read by the store. The folder and the store are
// static and outlive the input, so what one read leaves behind is still there for the next.
constexpr int kHeld = 3;

struct Folder {
    FuzzGameFolder folder{"pilotlist"};
    std::string root = folder.root;
    UserProfileStore store;
    Folder() {
        initFolders();
        store.setRoot(root);
        const char* names[kHeld] = {"Ace", "Bolt", "Cap"};
        for (int i = 0; i < kHeld; ++i) {
            std::strcpy(store.pilotList[i].name, names[i]);
            store.pilotList[i].character = i;
        }
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PilotListHeader header{};
    if (parsePilotListHeader(bytes, header)) {
        if (header.currentName[kCurrentPilotNameSize - 1] != 0) std::abort();
        // Both headers start zeroed, so the byte comparison never meets stack leftovers in a field
        // that the parser did not set.
        PilotListHeader again{};
        if (!parsePilotListHeader(formatPilotList(header, nullptr, 0), again) ||
            std::memcmp(&again, &header, sizeof header) != 0)
            std::abort();
    }

    UserProfileStore& store = folder.store;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // store opens the file.
    std::ofstream(folder.root + "/initdata/qorvuser.dat", std::ios::binary | std::ios::trunc) << bytes;
    // An earlier input may have left a lower count, so every read starts again from 3.
    store.pilotCount = kHeld;
    store.readProfileList();
    if (store.pilotCount < 0 || store.pilotCount > kHeld) std::abort();
    // With 2 pilots the current one may be 0 or 1. An empty list skips the upper bound here, and
    // the next line demands 0 instead.
    if (store.currentPilot < 0 || (store.pilotCount > 0 && store.currentPilot >= store.pilotCount)) std::abort();
    if (store.pilotCount == 0 && store.currentPilot != 0) std::abort();
    if (store.currentPilotName[kCurrentPilotNameSize - 1] != 0) std::abort();
    return 0;
}
