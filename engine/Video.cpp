/*
 * Passes video calls to the platform player, resolving the game path first; a null path plays
 * nothing.
 */
#include "engine/Video.h"

#include "platform/base/GamePath.h"
#include "platform/video/VideoPlayer.h"

void playVideoBy(void* window, const char* path, int width, int height) {
    if (!path) return;
    platform::video::playVideo(window, platform::resolveGamePath(path), width, height);
}

void pauseVideo() { platform::video::pauseVideo(); }
