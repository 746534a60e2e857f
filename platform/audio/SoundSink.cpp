/*
 * Hands out one process-wide sink and holds the level arithmetic. An installed override wins over
 * the device, which is opened lazily and owned here; the override is only pointed to, so it must
 * outlive its use.
 */
#include "platform/audio/SoundSink.h"

#include <cmath>
#include <memory>

#include "platform/audio/MixerSink.h"

namespace platform::audio {
namespace {
std::unique_ptr<MixerSink> device;
SoundSink* override_ = nullptr;
bool deviceFailed = false;  // tried once and there was none: never ask again
}  // namespace

bool formatSupported(const PcmFormat& f) {
    if (f.channels < 1 || f.channels > 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // Frames must be packed: 2 channels of 16 bits need a blockAlign of 4.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.sampleRate >= 100 && f.sampleRate <= 100000;
}

double gainOfVolume(int hundredthsDb) {
    if (hundredthsDb <= kSilence) return 0.0;
    if (hundredthsDb >= 0) return 1.0;
    // Dividing by 2000 turns hundredths into decibels and applies the 20 dB per decade of
    // amplitude: -600 gives 10^-0.3, about 0.5.
    return std::pow(10.0, hundredthsDb / 2000.0);
}

void gainsOfPan(int pan, double& left, double& right) {
    // The louder side stays full; the other is lowered by the pan's decibels.
    left = pan > 0 ? gainOfVolume(-pan) : 1.0;
    right = pan < 0 ? gainOfVolume(pan) : 1.0;
}

SoundSink* openAudio() {
    if (override_) return override_;
    if (!device && !deviceFailed) {
        device = MixerSink::open();
        deviceFailed = !device;
    }
    return device.get();
}

void closeAudio() {
    device.reset();
    // Lets the next openAudio try again even after a failed open.
    deviceFailed = false;
}

bool audioOpen() { return override_ != nullptr || device != nullptr; }

void setSinkOverride(SoundSink* sink) { override_ = sink; }

}  // namespace platform::audio
