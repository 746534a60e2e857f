#pragma once
#include <functional>
#include <string>

namespace platform::video {

struct PlayResult {
    bool opened = false;
    int framesShown = 0;
    bool escaped = false;  // stopped by Escape or pauseVideo
};

struct PlayClock {
    std::function<double()> now;          // seconds, steady
    std::function<void(double)> sleep;    // seconds
};

// Shows the file in the SDL window (an SDL_Window*) scaled to (0, 0, width, height), or,
// with no window, full screen in a window of its own at the desktop's size; a size of 0
// means the whole window.
// The sound track plays with it. Blocks until the end or until Escape is held; meanwhile
// only key events are taken from the queue (into the input layer), the rest wait there.
PlayResult playVideo(void* sdlWindow, const std::string& file, int width, int height, const PlayClock& clock = {});
void pauseVideo();  // ends the video being played at its next frame

}  // namespace platform::video
