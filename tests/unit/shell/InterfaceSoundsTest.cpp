/*
 * Plays interface sounds by index against a sink that records events in place of an audio device.
 * The fixture installs the sink, starts sound, writes one short tone under each sound name except
 * entry 6, loads the set from a temporary folder and empties the event log. The tests then read
 * which events a play leaves behind.
 */
#include <gtest/gtest.h>

#include "Registry.h"
#include "Synth.h"
#include "platform/audio/RecordingSoundSink.h"
#include "shell/InterfaceSounds.h"
#include "shell/Startup.h"
#include "tests/support/TempDir.h"

using platform::audio::RecordingSoundSink;
using Kind = RecordingSoundSink::Kind;

namespace {
class InterfaceSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::audio::setSinkOverride(&sink);
        ASSERT_EQ(initSound(), 1);
        // Every sound but the error sound (6) is in the folder.
        const std::string wav = qorvdata::synth::wavBytes(
            qorvdata::synth::sweep(qorvdata::synth::Wave::tone, 440, 880, 0.02, 22050, 1), 22050, false);
        for (int i = 0; i < interfaceSoundCount; ++i)
            if (i != 6) {
                ASSERT_TRUE(qorvdata::writeFile(dir.file(interfaceSoundFiles[i]), wav));
            }
        loadInterfaceSounds();
        sink.clearEvents();
        // Set after loading, so the -700 found in the volume event was taken at play time.
        interfaceVolume = -700;
    }
    // The sink is removed last, so deleting the sounds and releasing sound still run with it
    // installed.
    void TearDown() override {
        deleteInterfaceSounds();
        releaseSound();
        platform::audio::setSinkOverride(nullptr);
    }
    RecordingSoundSink sink;
    TempDir dir;
    ScopedChdir cd{dir.path()};
};
}  // namespace

TEST_F(InterfaceSoundsTest, PlaysOnceAtTheInterfaceVolume) {
    EXPECT_EQ(sink.liveSets(), 9);
    EXPECT_EQ(interfaceSounds[6], nullptr) << "a missing file leaves its entry empty";
    playInterfaceSound(4);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].kind, Kind::volume);
    EXPECT_EQ(sink.events[0].value, -700);
    EXPECT_EQ(sink.events[1].kind, Kind::play);
    EXPECT_EQ(sink.events[1].set, sink.events[0].set);
}

TEST_F(InterfaceSoundsTest, MissingOrOffOrOutOfRangeTouchesNothing) {
    playInterfaceSound(6);
    playInterfaceSound(-1);
    playInterfaceSound(interfaceSoundCount);
    EXPECT_TRUE(sink.events.empty());
    soundEnabled = 0;
    for (int i = 0; i < interfaceSoundCount; ++i) playInterfaceSound(i);
    EXPECT_TRUE(sink.events.empty()) << "with sound off the sound objects are never touched";
    // The switch is a global, so it is put back for the tests that follow.
    soundEnabled = 1;
}
