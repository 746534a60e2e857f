#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Registry.h"
#include "Synth.h"
#include "engine/SoundBuffer.h"
#include "platform/audio/RecordingSoundSink.h"
#include "shell/InterfaceSounds.h"

// The interface sounds made from one short tone each and loaded into a recording sink, so that
// a test reads which were played, by their index in the interface sound table.
struct InterfaceSoundRecorder {
    platform::audio::RecordingSoundSink sink;
    std::map<int, int> soundOfSet;

    // Sound must not be initialised yet; the files are written in the current folder.
    void load() {
        using Kind = platform::audio::RecordingSoundSink::Kind;
        platform::audio::setSinkOverride(&sink);
        ASSERT_EQ(initSound(), 1);
        const std::string wav = qorvdata::synth::wavBytes(
            qorvdata::synth::sweep(qorvdata::synth::Wave::tone, 440, 880, 0.02, 22050, 1), 22050, false);
        for (const char* file : interfaceSoundFiles) ASSERT_TRUE(qorvdata::writeFile(file, wav));
        loadInterfaceSounds();
        int index = 0;
        for (const auto& e : sink.events)
            if (e.kind == Kind::create) soundOfSet[e.set] = index++;
        sink.clearEvents();
    }
    // The sounds played since the last call.
    std::vector<int> played() {
        std::vector<int> out;
        for (const auto& e : sink.events)
            if (e.kind == platform::audio::RecordingSoundSink::Kind::play) out.push_back(soundOfSet[e.set]);
        sink.clearEvents();
        return out;
    }
};
