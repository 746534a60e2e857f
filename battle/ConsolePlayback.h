#pragma once

class Console;

// Mode 4: one frame of the replay of the demo list's auto-play files. Returns the next mode:
// 4 to go on, 1 to load the next file, 0 to leave.
int playAutoPlayFrame(Console& console);

// Step 10 of the frame: every record whose time has come, and the first past it, through the
// receiver. At the end of the file the Console is set for the next file (next) or the list is
// over (leave).
enum class PlaybackFileEnd { none, next, leave };
PlaybackFileEnd applyPlaybackRecords(Console& console);

// Steps of the replay frame kept apart (battle/ConsolePlaybackCamera.cpp): the free camera's
// flight and the presets' turn by the viewer; where the camera goes; the replay's drawing.
void steerPlaybackCamera(Console& console, float frameSeconds);
void placePlaybackCamera(Console& console, float frameSeconds);
void renderPlayback(Console& console);
