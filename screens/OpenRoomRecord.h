#pragma once
#include "net/LobbyRecords.h"
#include "shell/SettingsRecords.h"

// The record a host registers its room with, on the game server or the ladder server: the
// room's settings, one player (the host) and this machine's address. The fields the two
// records do not share (the ladder host's account, a kept reply code) are the caller's.
void fillOpenRoomRecord(GameRoomRecord& record, const RoomSettings& room);
void fillOpenRoomRecord(LadderRoomRecord& record, const RoomSettings& room);
