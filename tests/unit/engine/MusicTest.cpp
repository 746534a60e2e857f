#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/AudioSettings.h"
#include "engine/Music.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/base/GamePath.h"
#include "tests/support/TempDir.h"

using platform::audio::RecordingSoundSink;
using Kind = RecordingSoundSink::Kind;

namespace {
int musicVolumeSetting = 100;
AudioSettings readSettings() { return AudioSettings{100, musicVolumeSetting, 0}; }

class MusicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        musicVolumeSetting = 100;
        setAudioSettingsReader(readSettings);
        platform::audio::setSinkOverride(&sink);
        chdir_ = std::make_unique<ScopedChdir>(dir.path());
        std::filesystem::create_directories("Music");
        ASSERT_TRUE(platform::writeFileAtomically("Music/a.mp3", "x", 1));
        ASSERT_TRUE(platform::writeFileAtomically("Music/b.mp3", "x", 1));
    }
    void TearDown() override {
        stopMusic();
        platform::audio::setSinkOverride(nullptr);
        setAudioSettingsReader(nullptr);
        chdir_.reset();
    }
    size_t starts() const { return sink.eventsOf(Kind::startMusic).size(); }

    RecordingSoundSink sink;
    TempDir dir;
    std::unique_ptr<ScopedChdir> chdir_;
};
}  // namespace

TEST_F(MusicFixture, PlaysOnlyAboveVolumeFortyNine) {
    musicVolumeSetting = 50;
    EXPECT_EQ(playMusicBy("music\\A.MP3"), 1);
    ASSERT_EQ(sink.eventsOf(Kind::openMusic).size(), 1u);
    EXPECT_EQ(sink.eventsOf(Kind::openMusic)[0].text, "Music/a.mp3");
    EXPECT_EQ(starts(), 1u);

    musicVolumeSetting = 49;
    EXPECT_EQ(playMusicBy("Music/b.mp3"), 1);
    EXPECT_EQ(sink.eventsOf(Kind::openMusic).size(), 1u);
    EXPECT_EQ(sink.eventsOf(Kind::closeMusic).size(), 1u);  // it only stopped the track
    EXPECT_FALSE(sink.musicOpen);
}

TEST_F(MusicFixture, TrackRestartsOnThePollAtItsEnd) {
    ASSERT_EQ(playMusicBy("Music/a.mp3"), 1);
    loopMusic();
    loopMusic();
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
    EXPECT_EQ(sink.eventsOf(Kind::closeMusic).size(), 1u);
    EXPECT_EQ(sink.eventsOf(Kind::openMusic).size(), 1u);
    sink.musicEnded = true;
    loopMusic();
    EXPECT_EQ(starts(), 1u);
}

TEST_F(MusicFixture, StreamThatCannotBeBuiltReturnsZero) {
    sink.refuseMusic = true;
    EXPECT_EQ(playMusicBy("Music/a.mp3"), 0);
    sink.musicEnded = true;
    loopMusic();
    EXPECT_EQ(starts(), 0u);
    stopMusic();
    EXPECT_TRUE(sink.eventsOf(Kind::closeMusic).empty());
}
