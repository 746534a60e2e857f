/*
 * Plays short WAV sounds through the platform's audio sink. A sound is read whole, parsed and
 * handed to the sink as a set of voices, and plays take those voices in turn so that a sound can
 * overlap itself. initSound must succeed first; without it, creating returns null and playing does
 * nothing.
 */
#include "engine/SoundBuffer.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/ClassTags.h"
#include "engine/WavFile.h"
#include "platform/audio/SoundSink.h"
#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"

namespace pau = platform::audio;

int soundEnabled = 0;

namespace {
// Set by initSound and dropped by releaseSound; this code does not delete it.
pau::SoundSink* sink = nullptr;

constexpr long kMaxWavBytes = 64L << 20;

bool usable(const SoundBuffer* sound) { return soundEnabled && sink && sound; }

// Only a regular file of bounded size is read, so a damaged table naming a device, a pipe or a
// folder (whose end lies far off) cannot hang the game or take its memory.
bool readSoundFile(const char* path, std::string& bytes) {
    FILE* f = platform::openGameFile(path, "rb");
    if (!f) return false;
    struct stat st {};
    // The type is checked on the open handle, so it describes the very file that is read next.
    bool ok = ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
    if (ok) {
        // A larger file is cut at 64 MiB and the parser gets the shortened bytes.
        bytes.resize(static_cast<size_t>(st.st_size < kMaxWavBytes ? st.st_size : kMaxWavBytes));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

// Moves to the next voice and wraps from the last index to 0.
void advance(SoundBuffer* sound) { sound->nextVoice = (sound->nextVoice + 1) % kSoundVoices; }
}  // namespace

int initSound(void*) {
    sink = pau::openAudio();
    soundEnabled = sink ? 1 : 0;
    return soundEnabled;
}

void releaseSound() {
    // Playback is switched off and the pointer dropped before the device closes, so later calls
    // return early.
    soundEnabled = 0;
    sink = nullptr;
    pau::closeAudio();
}

SoundBuffer* createSoundBufferFrom(const char* path) {
    if (!soundEnabled || !sink || !path) return nullptr;
    std::string bytes;
    if (!readSoundFile(path, bytes)) return nullptr;  // missing: silently none
    WavFile wav;
    WavResult result = parseWavFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wav);
    if (result != WavResult::ok) {
        soundTag.errorMessage("%s: %s - createSoundBufferFrom()", path, wavResultText(result));
        return nullptr;
    }
    // Stays 0 for a format other than PCM (tag 1), which then ends in the same message as a
    // failure by the sink.
    int set = 0;
    if (wav.formatTag == 1)
        set = sink->createVoices(wav.format, reinterpret_cast<const uint8_t*>(bytes.data()) + wav.dataOffset,
                                 wav.dataSize, kSoundVoices);
    if (!set) {
        platform::showMessageBox("Error", "SoundBuffer create error");
        return nullptr;
    }
    auto* sound = new SoundBuffer;
    sound->voiceSet = set;
    return sound;
}

void deleteSoundBuffer(SoundBuffer* sound) {
    if (!sound) return;
    // Voices still sounding are heard to their end, then the device frees them.
    if (sink) sink->releaseVoices(sound->voiceSet);
    delete sound;
}

void playSoundBuffer(SoundBuffer* sound) {
    if (!usable(sound)) return;
    sink->playVoice(sound->voiceSet, sound->nextVoice);
    advance(sound);
}

// Affects the voice the next play will use, so call it before playSoundBuffer; voices already
// sounding keep their volume.
void setSoundBufferVolumeBy(SoundBuffer* sound, int volume) {
    if (!usable(sound)) return;
    if (volume < pau::kSilence || volume > 0) return;  // outside the device's range: no change
    sink->setVoiceVolume(sound->voiceSet, sound->nextVoice, volume);
}

void playSoundBufferPanBy(SoundBuffer* sound, int panKind, int pan) {
    if (!usable(sound)) return;
    if (pan < pau::kPanLeft || pan > pau::kPanRight) return;
    // Pan and play must address the same voice, so the index moves on after both.
    int v = sound->nextVoice;
    sound->panKind[v] = panKind;
    sound->pan[v] = pan;
    sink->setVoicePan(sound->voiceSet, v, pan);
    sink->playVoice(sound->voiceSet, v);
    advance(sound);
}
