// Game-connect file reader: any text reads into the values with their texts in their fields,
// and the room settings take them within their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screens/GameConnect.h"
#include "shell/MapInfo.h"
#include "shell/SettingsRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapCount = 25;
    GameConnectValues v{};
    parseGameConnectText(std::string_view(reinterpret_cast<const char*>(data), size), v);
    if (v.gamename[sizeof v.gamename - 1] != '\0') std::abort();
    gameConnectValues = v;
    gameConnectRoomSettings();
    const RoomSettings& r = roomSettings;
    if (r.mapIndex < 0 || r.mapIndex >= mapCount || r.maxPlayers < 2 || r.maxPlayers > 16 || r.roomGameType < 0 ||
        r.roomGameType > 13 || r.roomFragLimit > 250 || r.roomTimeLimit > 250 || r.roomTitle[31] != '\0')
        std::abort();
    return 0;
}
