/*
 * Writes short clips with the AVI writer, then reads them back with the decoder or runs them
 * through the player. The decoder tests check order, times, colours and sound length of the
 * frames; the player tests check how many frames were shown, why playing ended and how far time
 * moved. Time comes from a fake clock that the player itself advances by sleeping, so results do
 * not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/SoundSink.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/video/AviWriter.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "tests/support/TempDir.h"

using namespace platform::video;

namespace {
// Frames alternate between red and blue, so a decoded frame can be told from its neighbours.
void paintStripes(int frame, uint8_t* rgb, int w, int h) {
    for (int i = 0; i < w * h; ++i) {
        rgb[i * 3 + 0] = frame % 2 ? 0 : 220;
        rgb[i * 3 + 1] = 30;
        rgb[i * 3 + 2] = frame % 2 ? 220 : 0;
    }
}

// Makes a 64 x 48 clip at 10 frames a second. The sound lasts as long as the picture: frames / 10
// seconds of one constant sample value, so 7 frames get 0.7 s. A failed write is reported here,
// but the path is returned all the same.
std::string writeClip(const TempDir& dir, int frames, bool withSound) {
    AviMovie movie;
    movie.width = 64;
    movie.height = 48;
    movie.framesPerSecond = 10;
    movie.frameCount = frames;
    if (withSound) movie.monoAudio.assign(static_cast<size_t>(movie.audioRate) * frames / 10, 1000);
    std::string file = dir.file("clip.avi");
    std::string error;
    EXPECT_TRUE(writeAvi(file, movie, paintStripes, error)) << error;
    return file;
}

// Gives -1 for a file that does not open, which keeps a refused file apart from one that opens and
// holds 0 frames.
int countFrames(const std::string& file) {
    VideoDecoder d;
    if (!d.open(file)) return -1;
    std::vector<uint8_t> rgb;
    double t;
    int n = 0;
    while (d.nextFrame(rgb, t)) ++n;
    return n;
}

// A clock that moves only when the player sleeps, so a run takes no real time.
struct FakeClock {
    double now = 0.0;
    // Both functions hold a pointer to this object, so it must outlive the player's run. A sleep
    // of zero or less still moves time by 1 ms; otherwise a loop waiting for the next frame could
    // spin for ever.
    PlayClock clock() {
        return PlayClock{[this] { return now; }, [this](double s) { now += s > 0 ? s : 0.001; }};
    }
};

class VideoPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's software renderer on a plain framebuffer: no OpenGL driver threads still running
        // when the process ends, which the leak checker at exit trips over.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Key state and queued events are shared by the whole process; a held Escape left by
        // another test would end the video early.
        platform::input::resetInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        platform::input::resetInput();
        platform::audio::closeAudio();  // the sound track's device thread ends with the test
    }
    TempDir dir;
};
}  // namespace

TEST(VideoFile, WrittenClipDecodesToItsFramesInOrder) {
    TempDir dir;
    std::string file = writeClip(dir, 7, true);
    VideoDecoder d;
    ASSERT_TRUE(d.open(file));
    EXPECT_EQ(d.width(), 64);
    EXPECT_EQ(d.height(), 48);
    EXPECT_DOUBLE_EQ(d.frameRate(), 10.0);
    std::vector<uint8_t> rgb;
    double t = -1;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(d.nextFrame(rgb, t)) << i;
        EXPECT_NEAR(t, i * 0.1, 1e-6);
        // The middle pixel, row 24 and column 32, starts at byte (24 * 64 + 32) * 3 = 4704. Red is
        // only compared with blue, so exact colour values do not matter.
        size_t mid = (24 * 64 + 32) * 3;
        bool red = rgb[mid] > rgb[mid + 2];
        EXPECT_EQ(red, i % 2 == 0) << i;
    }
    EXPECT_FALSE(d.nextFrame(rgb, t));
    std::vector<int16_t> sound;
    ASSERT_TRUE(d.decodeAudio(sound));
    // The mono track comes back as two channels: 44100 * 2 * 0.7 = 61740 values, give or take
    // 2205.
    EXPECT_NEAR(static_cast<double>(sound.size()), 44100.0 * 2 * 0.7, 44100.0 * 0.05);
}

TEST(VideoFile, DemoEndingVideoDecodesToItsFrameCount) {
    const char* game = std::getenv("QORV_GAME_DIR");
    if (!game) GTEST_SKIP() << "no demo folder";
    EXPECT_EQ(countFrames(std::string(game) + "/initdata/battle.sra"), 45);
}

TEST(VideoFile, DamagedFilesAreRefused) {
    TempDir dir;
    std::string file = writeClip(dir, 5, false);
    std::string junk = dir.file("junk.avi");
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("RIFF\x10\0\0\0AVI LIST", f);
    std::fclose(f);
    EXPECT_EQ(countFrames(junk), -1);
    EXPECT_EQ(countFrames(dir.file("none.avi")), -1);
    std::string error;
    AviMovie odd;
    odd.width = 63;
    odd.frameCount = 1;
    EXPECT_FALSE(writeAvi(dir.file("odd.avi"), odd, paintStripes, error));
}

TEST_F(VideoPlayback, PlaysEveryFrameInItsOwnWindow) {
    std::string file = writeClip(dir, 6, true);
    FakeClock fake;
    PlayResult r = playVideo(nullptr, file, 320, 240, fake.clock());
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.escaped);
    EXPECT_EQ(r.framesShown, 6);
    // Six frames at 10 a second last 0.6 s; the small allowance covers rounding in the summed
    // sleeps.
    EXPECT_GE(fake.now, 0.6 - 1e-9);  // it lasts as long as the video
}

TEST_F(VideoPlayback, PlaysInTheCallersWindow) {
    std::string file = writeClip(dir, 3, false);
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 200, 100, 0);
    ASSERT_NE(w, nullptr);
    FakeClock fake;
    PlayResult r = playVideo(w, file, 0, 0, fake.clock());
    EXPECT_EQ(r.framesShown, 3);
    SDL_DestroyWindow(w);
}

TEST_F(VideoPlayback, HeldEscapeStopsItAndOtherEventsStayQueued) {
    std::string file = writeClip(dir, 20, false);
    SDL_Event other{};
    other.type = SDL_USEREVENT;
    SDL_PushEvent(&other);
    // Only the press is queued and no release follows, so the key stays held for the player.
    SDL_Event esc = platform::input::makeKeyEvent(1, true);
    SDL_PushEvent(&esc);
    FakeClock fake;
    PlayResult r = playVideo(nullptr, file, 320, 240, fake.clock());
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.escaped);
    EXPECT_LT(r.framesShown, 20);
    // Peeking counts the user event without removing it, which shows that the player left it in
    // the queue.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
}

TEST_F(VideoPlayback, MissingFileEndsAtOnce) {
    FakeClock fake;
    PlayResult r = playVideo(nullptr, dir.file("none.avi"), 320, 240, fake.clock());
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.framesShown, 0);
    // A file that cannot be opened must not cost even one sleep.
    EXPECT_EQ(fake.now, 0.0);
}
