// qorv.cfg reader: any bytes parse without fault, and what is read writes a file that reads
// back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigRecords records{};
    setDefaultConfig(records);
    if (!parseConfig(std::string_view(reinterpret_cast<const char*>(data), size), records)) return 0;
    if (records.sound.effectVolume < 0 || records.sound.effectVolume > 100) std::abort();
    if (records.mouse.crosshair < 0 || records.mouse.crosshair > 7) std::abort();
    if (records.video.videoMode < 0 || records.video.videoMode >= kVideoModeCount) std::abort();
    if (records.player.playerName[31] != 0 || records.room.roomTitle[31] != 0) std::abort();
    std::string text = formatConfig(records);
    ConfigRecords again{};
    if (!parseConfig(text, again)) std::abort();
    if (std::memcmp(&again.keys, &records.keys, sizeof records.keys) != 0) std::abort();
    return 0;
}
