/*
 * Leaves its state public, so tests read the events and sets after a run and set the music flags
 * to steer what openMusic and musicAtEnd answer.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/audio/SoundSink.h"

namespace platform::audio {

// A sink that plays nothing and records every call, for tests.
class RecordingSoundSink : public SoundSink {
public:
    enum class Kind { create, volume, pan, play, stop, release, openMusic, closeMusic, startMusic };
    struct Event {
        Kind kind;
        int set = 0;
        // Stays -1 for events that concern a whole set or the music.
        int voice = -1;
        // The byte count for create, hundredths of a decibel for volume, the pan for pan; 0 for
        // the other kinds.
        int value = 0;
        std::string text;  // music file
    };
    struct Set {
        PcmFormat format;
        std::vector<uint8_t> samples;
        int voiceCount = 0;
        bool released = false;
    };

    int createVoices(const PcmFormat& format, const uint8_t* samples, size_t size, int voiceCount) override;
    void setVoiceVolume(int set, int voice, int hundredthsDb) override;
    void setVoicePan(int set, int voice, int pan) override;
    void playVoice(int set, int voice) override;
    void stopVoices(int set) override;
    void releaseVoices(int set) override;
    bool openMusic(const std::string& file) override;
    void closeMusic() override;
    void startMusic() override;
    bool musicAtEnd() override { return musicEnded; }

    std::vector<Event> events;
    std::map<int, Set> sets;
    bool musicOpen = false;
    bool musicEnded = false;  // tests move the stream to its end
    // Read at each openMusic, so it must be set before the call it should affect.
    bool refuseMusic = false;

    std::vector<Event> eventsOf(Kind kind) const;
    int liveSets() const;
    // Sets, music flags and the next id are kept; only the log starts afresh.
    void clearEvents() { events.clear(); }

private:
    int nextSet_ = 1;
};

}  // namespace platform::audio
