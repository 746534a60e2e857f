#pragma once
#include <cstdint>

class Console;

// The pieces of the battle's 2D layer, in drawing order, and when each shows.
enum HudPiece : uint32_t {
    HUD_PLAYER_MARKERS = 1u << 0,
    HUD_LOCK_ON_MARKERS = 1u << 1,
    HUD_STATUS_PANEL = 1u << 2,
    HUD_RANKING_BOARD = 1u << 3,
    HUD_START_PROMPT = 1u << 4,
    HUD_MESSAGE_LOG = 1u << 5,
    HUD_CHAT_LINE = 1u << 6,
    HUD_LIMIT_COUNTERS = 1u << 7,
    HUD_RESULT_BANNER = 1u << 8,
    HUD_CAMERA_TARGET = 1u << 9,
    HUD_SPECTATOR_PRESET = 1u << 10,
    HUD_TEAM_BAR = 1u << 11,
    HUD_FRAME_RATE = 1u << 12,
    HUD_HELP_PAGE = 1u << 13,
    HUD_MENU = 1u << 14,
    HUD_RECORDING_SIGN = 1u << 15,
    HUD_CENTER_MESSAGE = 1u << 16,  // the centre message or the restart countdown
};

// The pieces a battle frame draws over the world now.
uint32_t hudPiecesOf(const Console& console);
