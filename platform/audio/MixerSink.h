#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/SoundSink.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace platform::audio {

// The sink on SDL_mixer. Each voice plays on a mixer channel of its own while it sounds;
// its volume and pan are applied in floating point by a channel effect, so faint
// distant sounds keep their level instead of rounding to the mixer's 128 steps.
class MixerSink : public SoundSink {
public:
    // Opens the device (44100 Hz, 16 bits, stereo); null when there is none.
    static std::unique_ptr<MixerSink> open();
    ~MixerSink() override;

    int createVoices(const PcmFormat& format, const uint8_t* samples, size_t size, int voiceCount) override;
    void setVoiceVolume(int set, int voice, int hundredthsDb) override;
    void setVoicePan(int set, int voice, int pan) override;
    void playVoice(int set, int voice) override;
    void stopVoices(int set) override;
    void releaseVoices(int set) override;
    bool openMusic(const std::string& file) override;
    void closeMusic() override;
    void startMusic() override;
    bool musicAtEnd() override;

    // For tests: voices sounding now, and sets not yet freed (released ones still playing included).
    int playingVoices();
    int liveSets();

    // Scales interleaved 16-bit stereo frames: left samples first, then right.
    static void applyGains(int16_t* samples, int frames, float left, float right);

    struct Gains {
        std::atomic<float> left{1.0f};
        std::atomic<float> right{1.0f};
    };

private:
    MixerSink() = default;
    struct Voice {
        int volume = 0;
        int pan = 0;
        int channel = -1;
    };
    struct Set {
        std::vector<uint8_t> data;
        Mix_Chunk* chunk = nullptr;
        std::vector<Voice> voices;
        bool released = false;
    };
    struct Channel {
        Gains gains;
        int set = 0;
        int voice = -1;
    };

    Set* findSet(int set);
    static Voice* voiceOf(Set* s, int voice);  // null for no such set or voice
    bool voiceSounding(int set, int voice, const Voice& v);
    int freeChannel();
    void setGains(const Voice& v, Gains& gains);
    void regainIfSounding(int set, int voice, const Voice& v);  // a change heard at once
    void sweepReleased();
    void freeSet(Set& s);

    std::map<int, Set> sets_;
    std::vector<int> pending_;  // released sets still sounding
    std::vector<std::unique_ptr<Channel>> channels_;
    int nextSet_ = 1;
    Mix_Music* music_ = nullptr;
};

}  // namespace platform::audio
