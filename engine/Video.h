#pragma once

// Plays an AVI file and returns when it has ended or the player holds Escape. The window
// is the SDL window to show it in; with none, a full-screen window of width x height is
// made for it. It needs no render device, so it also runs after the device is gone.
void playVideoBy(void* window, const char* path, int width, int height);
void pauseVideo();
