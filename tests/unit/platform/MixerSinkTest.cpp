/*
 * Checks the sound arithmetic on plain numbers, and the mixer itself on whatever audio device can
 * be opened. The fixture opens a new sink for each test; a test then creates a set of voices from
 * PCM bytes, plays them by set and index, and watches the counts of playing voices and live sets.
 * A set number of 0 means that creation was refused.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/audio/MixerSink.h"

using platform::audio::MixerSink;
using platform::audio::PcmFormat;

namespace {
// A sine of amplitude 8000, well inside the 16-bit range; the sample count is cut to a whole
// number.
std::vector<int16_t> toneOf(double seconds, int rate) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    return s;
}
// Only a view of the samples: the vector must outlive each use of the pointer.
const uint8_t* bytesOf(const std::vector<int16_t>& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Waits for the dummy device to play sounds out, within a bound.
template <class F>
bool within(double seconds, F done) {
    for (Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000); SDL_GetTicks64() < end; SDL_Delay(10))
        if (done()) return true;
    // Asks once more after the deadline, since the condition may have come true during the last 10
    // ms pause.
    return done();
}
}  // namespace

TEST(SoundLaw, VolumeAndPanInDecibels) {
    EXPECT_DOUBLE_EQ(platform::audio::gainOfVolume(0), 1.0);
    // Volumes are hundredths of a decibel, so -2000 is -20 dB, or 10 to the power of -1 = 0.1. The
    // lowest value, -10000, is exact silence and not the 0.00001 the formula would give.
    EXPECT_NEAR(platform::audio::gainOfVolume(-2000), 0.1, 1e-12);
    EXPECT_NEAR(platform::audio::gainOfVolume(-600), 0.501187, 1e-6);
    EXPECT_EQ(platform::audio::gainOfVolume(-10000), 0.0);
    struct Case {
        int pan;
        double left, right;
    } cases[] = {{0, 1, 1}, {2000, 0.1, 1}, {-2000, 1, 0.1}, {10000, 0, 1}, {-10000, 1, 0}};
    for (const auto& c : cases) {
        double l, r;
        platform::audio::gainsOfPan(c.pan, l, r);
        EXPECT_NEAR(l, c.left, 1e-12) << c.pan;
        EXPECT_NEAR(r, c.right, 1e-12) << c.pan;
    }
}

TEST(SoundLaw, FormatsTheDeviceTakes) {
    // The last number is the frame size and must equal channels times bytes per sample: 2 channels
    // of 16 bits need 4, and one channel with 4 is refused.
    struct Case {
        PcmFormat f;
        bool ok;
    } cases[] = {
        {{1, 22050, 16, 2}, true}, {{2, 44100, 16, 4}, true}, {{1, 8000, 8, 1}, true},   {{2, 11025, 8, 2}, true},
        {{3, 22050, 16, 6}, false}, {{1, 22050, 24, 3}, false}, {{1, 22050, 16, 4}, false}, {{1, 50, 16, 2}, false},
        {{0, 22050, 16, 0}, false}, {{1, 500000, 16, 2}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::audio::formatSupported(c.f), c.ok) << c.f.channels << "/" << c.f.bitsPerSample;
}

class MixerFixture : public ::testing::Test {
protected:
    // Skipping here keeps the test bodies from running, so they can use sink without a null check.
    void SetUp() override {
        sink = MixerSink::open();
        if (!sink) GTEST_SKIP() << "no audio device, not even the dummy one";
    }
    std::unique_ptr<MixerSink> sink;
};

TEST_F(MixerFixture, NinthPlayRestartsTheOldestVoice) {
    auto tone = toneOf(2.0, 22050);
    int set = sink->createVoices({1, 22050, 16, 2}, bytesOf(tone), tone.size() * 2, 8);
    ASSERT_NE(set, 0);
    // Plays voices 0 to 7 and then 0 again. The tone lasts two seconds, so all eight still sound
    // when they are counted, and the ninth call adds none.
    for (int i = 0; i < 9; ++i) sink->playVoice(set, i % 8);
    EXPECT_EQ(sink->playingVoices(), 8);
    sink->stopVoices(set);
    EXPECT_EQ(sink->playingVoices(), 0);
}

TEST_F(MixerFixture, ReleasedVoicesPlayOutAndAreThenFreed) {
    auto shortTone = toneOf(0.03, 11025);
    std::vector<uint8_t> eightBit(shortTone.size());
    // 8-bit samples are unsigned with silence at 128, so the tone runs from 97 to 159.
    for (size_t i = 0; i < eightBit.size(); ++i) eightBit[i] = static_cast<uint8_t>(128 + shortTone[i] / 256);
    for (int i = 0; i < 50; ++i) {
        int set = sink->createVoices({1, 11025, 8, 1}, eightBit.data(), eightBit.size(), 8);
        ASSERT_NE(set, 0);
        sink->setVoiceVolume(set, 0, -600);
        sink->setVoicePan(set, 0, 1200);
        sink->playVoice(set, 0);
        // Released while still sounding: the set has to live until its tone ends, and only then
        // may liveSets() drop.
        sink->releaseVoices(set);
    }
    EXPECT_TRUE(within(5.0, [&] { return sink->liveSets() == 0; }));
    EXPECT_EQ(sink->playingVoices(), 0);
}

TEST_F(MixerFixture, CallsOnUnknownSetsAreIgnored) {
    sink->playVoice(1234, 0);
    sink->setVoiceVolume(1234, 0, -100);
    sink->releaseVoices(1234);
    auto tone = toneOf(0.1, 22050);
    int set = sink->createVoices({1, 22050, 16, 2}, bytesOf(tone), tone.size() * 2, 2);
    // The set has voices 0 and 1, so 2 and -1 lie just outside on either side.
    sink->playVoice(set, 2);
    sink->playVoice(set, -1);
    EXPECT_EQ(sink->playingVoices(), 0);
    EXPECT_EQ(sink->createVoices({1, 22050, 24, 3}, bytesOf(tone), 30, 8), 0);
    EXPECT_EQ(sink->createVoices({1, 22050, 16, 2}, bytesOf(tone), 1, 8), 0);  // less than one frame
}

TEST_F(MixerFixture, DemoMusicOpensAndPlays) {
    const char* game = std::getenv("QORV_GAME_DIR");
    if (!game) GTEST_SKIP() << "no demo folder";
    ASSERT_TRUE(sink->openMusic(std::string(game) + "/Music/menu.mp3"));
    sink->startMusic();
    EXPECT_FALSE(sink->musicAtEnd());
    sink->closeMusic();
    EXPECT_FALSE(sink->openMusic(std::string(game) + "/Music/none.mp3"));
}

TEST(SoundLaw, PanToTheRightLowersTheLeftSamples) {
    double left, right;
    platform::audio::gainsOfPan(2000, left, right);
    int16_t frames[] = {10000, 10000, -20000, -20000};
    // The count is in frames, so 2 covers all four interleaved samples. The left gain of 0.1 turns
    // 10000 into 1000 and -20000 into -2000, while the right samples keep their value.
    MixerSink::applyGains(frames, 2, static_cast<float>(left), static_cast<float>(right));
    EXPECT_EQ(frames[0], 1000);
    EXPECT_EQ(frames[1], 10000);
    EXPECT_EQ(frames[2], -2000);
    EXPECT_EQ(frames[3], -20000);
}
