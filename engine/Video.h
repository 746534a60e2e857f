#pragma once

// Plays an AVI file and returns when it has ended or the player holds Escape. The window
// is the SDL window to show it in, scaled to (0, 0, width, height); with none, it fills a
// full-screen window of its own at the desktop's size. It needs no render device, so it also runs after the device is gone.
void playVideoBy(void* window, const char* path, int width, int height);
void pauseVideo();
