#include "platform/video/VideoPlayer.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/audio/SoundSink.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/video/VideoDecoder.h"

namespace platform::video {
namespace {
constexpr int kEscapeCode = 1;
std::atomic<bool> pauseRequested{false};

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Key events go into the input layer so that Escape is seen; everything else stays queued
// for the window's pump after the video.
bool escapeHeld() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_PumpEvents();
        SDL_Event events[32];
        int n;
        while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP)) > 0)
            for (int i = 0; i < n; ++i) input::handleEvent(events[i]);
    }
    return input::isKeyHeld(kEscapeCode);
}

struct Screen {
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Rect dest{0, 0, 0, 0};
    SDL_Window* glWindow = nullptr;  // an OpenGL context current before, given back after
    SDL_GLContext glContext = nullptr;

    ~Screen() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (glContext) SDL_GL_MakeCurrent(glWindow, glContext);
        if (ownWindow && window) SDL_DestroyWindow(window);
    }

    // Presentation of its own on the window: an SDL renderer, never the game's device.
    void open(void* sdlWindow, int width, int height, int videoWidth, int videoHeight) {
        window = static_cast<SDL_Window*>(sdlWindow);
        glWindow = SDL_GL_GetCurrentWindow();
        glContext = SDL_GL_GetCurrentContext();
        if (!window) {
            // Video stays up for the rest of the process: the ending video is the last thing shown,
            // and quitting it would unload a driver whose allocations are still held.
            if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
            int w = width > 0 ? width : videoWidth, h = height > 0 ? height : videoHeight;
            window = SDL_CreateWindow("QORV", 0, 0, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
            if (!window) return;
            ownWindow = true;
        }
        // The OpenGL library stays loaded once used: unloading it with each renderer would leave
        // the driver's allocations unreachable. Without it SDL falls back to its software renderer.
        static const bool glHeld = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)glHeld;
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return;
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, videoWidth, videoHeight);
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(renderer, &ww, &wh);
        if (ownWindow) width = height = 0;  // full screen at whatever size the desktop gave
        dest = {0, 0, width > 0 ? width : ww, height > 0 ? height : wh};
    }

    void show(const std::vector<uint8_t>& rgb, int videoWidth) {
        if (!texture) return;
        SDL_UpdateTexture(texture, nullptr, rgb.data(), videoWidth * 3);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_RenderPresent(renderer);
    }
};

struct SoundTrack {
    audio::SoundSink* sink = nullptr;
    int set = 0;
    void start(VideoDecoder& decoder) {
        std::vector<int16_t> stereo;
        if (!decoder.decodeAudio(stereo)) return;
        sink = audio::openAudio();
        if (!sink) return;
        audio::PcmFormat format{2, 44100, 16, 4};
        set = sink->createVoices(format, reinterpret_cast<const uint8_t*>(stereo.data()),
                                 stereo.size() * sizeof(int16_t), 1);
        if (set) sink->playVoice(set, 0);
    }
    void stop() {
        if (!set || !audio::audioOpen()) return;
        sink->stopVoices(set);
        sink->releaseVoices(set);
        set = 0;
    }
};
}  // namespace

PlayResult playVideo(void* sdlWindow, const std::string& file, int width, int height, const PlayClock& clockIn) {
    PlayResult result;
    PlayClock clock = clockIn;
    if (!clock.now) clock.now = steadySeconds;
    if (!clock.sleep) clock.sleep = [](double s) { SDL_Delay(static_cast<Uint32>(s * 1000.0)); };
    pauseRequested = false;

    VideoDecoder decoder;
    if (!decoder.open(file)) return result;  // like a video of length 0: the wait ends at once
    result.opened = true;
    int vw = decoder.width(), vh = decoder.height();
    double frameTime = decoder.frameRate() > 0 ? 1.0 / decoder.frameRate() : 1.0 / 15.0;

    Screen screen;
    screen.open(sdlWindow, width, height, vw, vh);
    SoundTrack sound;
    sound.start(decoder);

    auto stopWanted = [&] { return pauseRequested.load() || escapeHeld(); };
    std::vector<uint8_t> rgb;
    double seconds = 0.0, last = 0.0;
    double start = clock.now();
    while (!result.escaped) {
        if (stopWanted()) {
            result.escaped = true;
            break;
        }
        if (!decoder.nextFrame(rgb, seconds)) break;
        // Wait for the frame's time, still watching for Escape.
        for (double left; (left = seconds - (clock.now() - start)) > 0.0;) {
            if (stopWanted()) {
                result.escaped = true;
                break;
            }
            clock.sleep(left < 0.01 ? left : 0.01);
        }
        if (result.escaped) break;
        screen.show(rgb, vw);
        ++result.framesShown;
        last = seconds;
    }
    // The last frame stays up for its own duration, as long as the video lasts.
    while (!result.escaped && clock.now() - start < last + frameTime) {
        if (stopWanted()) result.escaped = true;
        else clock.sleep(0.01);
    }
    sound.stop();
    return result;
}

void pauseVideo() { pauseRequested = true; }

}  // namespace platform::video
