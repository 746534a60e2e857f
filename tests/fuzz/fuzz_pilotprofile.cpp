// Pilot profile reader: any file bytes are read without fault; a good block encodes back to
// the bytes it came from, and a load through the store keeps every value within its tables
// (a bad file is replaced by a whole default one, checked on a sample of the bad inputs).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "hangar/ProfileFormat.h"
#include "hangar/ProfileScramble.h"
#include "hangar/UserProfileStore.h"
#include "shell/CharacterProfiles.h"
#include "shell/Startup.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// A game folder of the run's own with one listed pilot, "Ace".
struct Folder {
    FuzzGameFolder folder{"pilotprofile"};
    std::string root = folder.root;
    std::string profile = root + "/save/Ace.qvs";
    UserProfileStore store;
    Folder() {
        initFolders();
        characterProfileCount = 9;
        store.setRoot(root);
        std::strcpy(store.pilotList[0].name, "Ace");
        store.pilotList[0].character = 4;
        store.pilotCount = 1;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ProfileBlock block;
    int32_t character = 0;
    const bool good = readProfileBlock(bytes, block);
    if (good != readProfileCharacter(bytes, character)) std::abort();
    if (good) {
        uint8_t back[kProfileBlockSize];
        encodeProfileBlock(block, back);
        scrambleBytes(back, sizeof back);
        if (std::memcmp(back, data + kProfileBlockOffset, sizeof back) != 0) std::abort();
        if (block.character != character) std::abort();
    }

    // A bad file's replacement does not depend on its bytes, and it costs two file writes: it
    // is checked on the first bad input of a run and on every eighth after, so the run's time
    // goes to the inputs the store reads.
    static unsigned badInputs = 0;
    if (!good && badInputs++ % 8 != 0) return 0;
    UserProfileStore& store = folder.store;
    if (!fuzzWriteFile(folder.profile.c_str(), {bytes})) return 0;  // the last input would be read again
    store.selectedPilot = 0;
    store.pilotCount = 1;
    store.loadProfile();
    const ProfileBlock& b = store.block;
    if (std::strcmp(b.name, "Ace") != 0 || b.character < 0 || b.character > 8) std::abort();
    if (b.progress < 0 || b.progress > kTopSkirmishProgress) std::abort();
    for (int32_t part : b.parts)
        if (part < 0 || part > 19) std::abort();
    for (int32_t id : b.loadout)
        if (id < -1 || id > 36) std::abort();
    if (!good && std::filesystem::file_size(folder.profile) != kProfileFileSize) std::abort();
    return 0;
}
