#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The sound device as the game uses it: sets of voices that share one sound's samples,
// each voice with its own volume and pan, and one music stream.
// Volumes are in hundredths of a decibel (-10000 silence .. 0 full); pans likewise
// (-10000 right silent .. 0 centre .. 10000 left silent), as the game's tables store them.
namespace platform::audio {

inline constexpr int kSilence = -10000;
inline constexpr int kPanLeft = -10000;
inline constexpr int kPanRight = 10000;

struct PcmFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
};

// What a voice set can be made of: 1 or 2 channels of 8- or 16-bit PCM at 100..100000 Hz.
bool formatSupported(const PcmFormat& format);

// Amplitude factors of a volume and of the two sides of a pan, by the decibel law.
double gainOfVolume(int hundredthsDb);
void gainsOfPan(int pan, double& left, double& right);

class SoundSink {
public:
    virtual ~SoundSink() = default;

    // A set of voices sharing a copy of the samples; 0 when it cannot be made.
    virtual int createVoices(const PcmFormat& format, const uint8_t* samples, size_t size, int voiceCount) = 0;
    virtual void setVoiceVolume(int set, int voice, int hundredthsDb) = 0;
    virtual void setVoicePan(int set, int voice, int pan) = 0;
    // Once from the start; a voice still playing starts over.
    virtual void playVoice(int set, int voice) = 0;
    virtual void stopVoices(int set) = 0;  // every voice of the set falls silent at once
    // The set goes away; voices still playing are heard to their end first.
    virtual void releaseVoices(int set) = 0;

    // One music stream at a time: open replaces the previous one.
    virtual bool openMusic(const std::string& file) = 0;
    virtual void closeMusic() = 0;
    virtual void startMusic() = 0;  // from the start
    virtual bool musicAtEnd() = 0;
};

// The device's sink, opened on first use; null when the machine has no sound device.
// A sink installed for tests is returned instead of the device.
SoundSink* openAudio();
// Silences and frees everything; the next openAudio opens the device again.
void closeAudio();
bool audioOpen();
void setSinkOverride(SoundSink* sink);  // null removes it

}  // namespace platform::audio
