#include "engine/Music.h"

#include "engine/SoundSettings.h"
#include "platform/audio/SoundSink.h"
#include "platform/base/GamePath.h"

namespace pau = platform::audio;

namespace {
constexpr int kMusicOffVolume = 49;
bool musicCurrent = false;

// The device may have been closed under the track (shut-down): then there is none.
pau::SoundSink* musicSink() {
    if (musicCurrent && !pau::audioOpen()) musicCurrent = false;
    return musicCurrent ? pau::openAudio() : nullptr;
}
}  // namespace

int playMusicBy(const char* path) {
    stopMusic();
    if (soundSettings.musicVolume <= kMusicOffVolume) return 1;
    if (!path || !platform::gameFileExists(path)) return 1;
    pau::SoundSink* sink = pau::openAudio();
    if (!sink || !sink->openMusic(platform::resolveGamePath(path))) return 0;
    musicCurrent = true;
    sink->startMusic();
    return 1;
}

void loopMusic() {
    pau::SoundSink* sink = musicSink();
    if (sink && sink->musicAtEnd()) sink->startMusic();
}

void stopMusic() {
    pau::SoundSink* sink = musicSink();
    if (sink) sink->closeMusic();
    musicCurrent = false;
}

void setMusicVolumeBy(int percent) {
    // The stream keeps its own volume: the percent only switches the music off.
    if (percent <= kMusicOffVolume) stopMusic();
}
