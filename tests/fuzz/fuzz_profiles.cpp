// Character profile reader: never reads past the bytes, never stores beyond the capacity,
// and every stored bonus is within its limit or negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/CharacterProfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharacterProfile profiles[4];
    int count = -1;
    ProfileFileResult r =
        parseCharacterProfiles(std::string_view(reinterpret_cast<const char*>(data), size), profiles, 4, count);
    if (r != ProfileFileResult::ok) return 0;
    if (count < 0 || count > 4) std::abort();
    for (int i = 0; i < count; ++i) {
        if (profiles[i].name[16] != 0 || profiles[i].secondText[16] != 0) std::abort();
        for (int b = 0; b < kCharacterBonusCount; ++b)
            if (profiles[i].bonus[b] > (b == kCharacterBonusWideIndex ? 50 : 30)) std::abort();
    }
    return 0;
}
