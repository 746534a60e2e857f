/*
 * Checks when a music track is opened, started, restarted and closed. The fixture swaps the audio
 * device for a sink that records each event, so tests count opens, starts and closes and set the
 * end of a track by hand. The sound settings and the sink override are globals, put back after
 * each test. One last test plays a short real MP3 through the opened device to confirm that the
 * end of a stream is noticed there too.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Music.h"
#include "engine/SoundSettings.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/base/GamePath.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/MusicData.h"

using platform::audio::RecordingSoundSink;
using Kind = RecordingSoundSink::Kind;

namespace {

class MusicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved = soundSettings;
        soundSettings = SoundSettings{100, 100, 1, 0};
        platform::audio::setSinkOverride(&sink);
        // The tracks are named by relative paths, so the working directory must change before they
        // are created.
        chdir_ = std::make_unique<ScopedChdir>(dir.path());
        std::filesystem::create_directories("Music");
        ASSERT_TRUE(platform::writeFileAtomically("Music/a.mp3", "x", 1));
        ASSERT_TRUE(platform::writeFileAtomically("Music/b.mp3", "x", 1));
    }
    void TearDown() override {
        // Runs while the recording sink is still installed, so the close goes to the sink that saw
        // the open.
        stopMusic();
        platform::audio::setSinkOverride(nullptr);
        soundSettings = saved;
        chdir_.reset();
    }
    size_t starts() const { return sink.eventsOf(Kind::startMusic).size(); }

    SoundSettings saved{};
    RecordingSoundSink sink;
    TempDir dir;
    std::unique_ptr<ScopedChdir> chdir_;
};
}  // namespace

TEST_F(MusicFixture, PlaysOnlyAboveVolumeFortyNine) {
    soundSettings.musicVolume = 50;
    // Backslashes and capitals still find Music/a.mp3, and the sink sees the name as it is on
    // disk.
    EXPECT_EQ(playMusicBy("music\\A.MP3"), 1);
    ASSERT_EQ(sink.eventsOf(Kind::openMusic).size(), 1u);
    EXPECT_EQ(sink.eventsOf(Kind::openMusic)[0].text, "Music/a.mp3");
    EXPECT_EQ(starts(), 1u);

    soundSettings.musicVolume = 49;
    // A return of 1 does not mean that a track plays: at 49 the old one is closed and b.mp3 is not
    // opened.
    EXPECT_EQ(playMusicBy("Music/b.mp3"), 1);
    EXPECT_EQ(sink.eventsOf(Kind::openMusic).size(), 1u);
    EXPECT_EQ(sink.eventsOf(Kind::closeMusic).size(), 1u);  // it only stopped the track
    EXPECT_FALSE(sink.musicOpen);
}

// The music has no volume of its own: a percent above 49 leaves the track as it plays, one
// of 49 or less stops it, and the poll does not start it again.
TEST_F(MusicFixture, MusicVolumeOnlySwitchesTheTrackOff) {
    ASSERT_EQ(playMusicBy("Music/a.mp3"), 1);
    // Drops the events of the first start, so the zero starts expected at the end count only what
    // follows.
    sink.clearEvents();
    setMusicVolumeBy(100);
    setMusicVolumeBy(50);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_TRUE(sink.musicOpen);
    setMusicVolumeBy(49);
    EXPECT_EQ(sink.eventsOf(Kind::closeMusic).size(), 1u);
    EXPECT_FALSE(sink.musicOpen);
    sink.musicEnded = true;
    loopMusic();
    setMusicVolumeBy(100);
    EXPECT_EQ(starts(), 0u);
}

TEST_F(MusicFixture, TrackRestartsOnThePollAtItsEnd) {
    ASSERT_EQ(playMusicBy("Music/a.mp3"), 1);
    loopMusic();
    loopMusic();
    // Two polls in mid-track start nothing; only the end flag does.
    EXPECT_EQ(starts(), 1u);
    sink.musicEnded = true;
    loopMusic();
    EXPECT_EQ(starts(), 2u);
    loopMusic();
    EXPECT_EQ(starts(), 2u);
}

TEST_F(MusicFixture, MissingTrackStopsThePreviousOneAndIsSilence) {
    ASSERT_EQ(playMusicBy("Music/a.mp3"), 1);
    EXPECT_EQ(playMusicBy("Music/none.mp3"), 1);
    // One close and still one open: the old track ends although its successor does not exist.
    EXPECT_EQ(sink.eventsOf(Kind::closeMusic).size(), 1u);
    EXPECT_EQ(sink.eventsOf(Kind::openMusic).size(), 1u);
    sink.musicEnded = true;
    loopMusic();
    EXPECT_EQ(starts(), 1u);
}

TEST_F(MusicFixture, StreamThatCannotBeBuiltReturnsZero) {
    sink.refuseMusic = true;
    // Zero is kept for a stream that fails to open; a missing file gives 1.
    EXPECT_EQ(playMusicBy("Music/a.mp3"), 0);
    sink.musicEnded = true;
    loopMusic();
    EXPECT_EQ(starts(), 0u);
    stopMusic();
    // No stream was opened, so stopping must not report a close.
    EXPECT_TRUE(sink.eventsOf(Kind::closeMusic).empty());
}

TEST(MusicOnTheDevice, ShortTrackRestartsAfterItsEnd) {
    TempDir dir;
    ScopedChdir in(dir.path());
    std::vector<int16_t> tone(static_cast<size_t>(qorvdata::kMusicRate / 5), 3000);  // 0.2 s
    std::string mp3;
    ASSERT_TRUE(qorvdata::encodeMp3(tone, mp3));
    ASSERT_TRUE(platform::writeFileAtomically("short.mp3", mp3.data(), mp3.size()));
    platform::audio::SoundSink* sink = platform::audio::openAudio();
    if (!sink) GTEST_SKIP() << "no audio device, not even the dummy one";
    const SoundSettings saved = soundSettings;
    soundSettings.musicVolume = 100;
    ASSERT_EQ(playMusicBy("short.mp3"), 1);
    // Assigned directly, not through setMusicVolumeBy(), so restoring a low volume does not stop
    // the track.
    soundSettings = saved;
    EXPECT_FALSE(sink->musicAtEnd());
    bool ended = false;
    // Polls every 10 ms for at most 5 seconds, so a stalled device fails the test instead of
    // hanging it.
    for (Uint64 end = SDL_GetTicks64() + 5000; !ended && SDL_GetTicks64() < end; SDL_Delay(10)) ended = sink->musicAtEnd();
    ASSERT_TRUE(ended);
    loopMusic();
    EXPECT_FALSE(sink->musicAtEnd());
    stopMusic();
    platform::audio::closeAudio();
}
