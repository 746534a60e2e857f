/*
 * Fills either kind of room record from the host's settings through one template, so the fields
 * the two records share are set alike.
 */
#include "screens/OpenRoomRecord.h"

#include <cstring>

#include "net/SessionLayer.h"

namespace {
template <typename Record>
void fill(Record& r, const RoomSettings& room) {
    r.kind = kRoomKindOpen;
    r.customMaps = room.roomCustomize;
    r.timeLimit = room.roomTimeLimit;
    r.fragLimit = room.roomFragLimit;
    r.gameType = static_cast<uint8_t>(room.roomGameType);
    r.map = static_cast<uint8_t>(room.mapIndex);
    r.maxPlayers = static_cast<uint8_t>(room.maxPlayers);
    r.players = 1;
    r.passwordFlag = room.roomPasswordFlag;
    // Copies the whole field as raw bytes; no terminator is looked for or added.
    std::memcpy(r.password, room.roomPassword, sizeof r.password);
    copyTextField(r.title, sizeof r.title, room.roomTitle, sizeof room.roomTitle);
    // Must come before the copy below, which takes localAddressText as it stands at that moment.
    readLocalAddress();
    copyTextField(r.hostAddress, sizeof r.hostAddress, localAddressText, sizeof localAddressText);
}
}  // namespace

void fillOpenRoomRecord(GameRoomRecord& record, const RoomSettings& room) { fill(record, room); }
void fillOpenRoomRecord(LadderRoomRecord& record, const RoomSettings& room) { fill(record, room); }
