#pragma once

// One sound loaded once and played from any of eight voices in turn, so that it can
// overlap itself; a ninth play restarts the oldest voice.
inline constexpr int kSoundVoices = 8;

struct SoundBuffer {
    int voiceSet = 0;   // the sound device's voices sharing this sound's samples
    int nextVoice = 0;  // 0..7
    int panKind[kSoundVoices] = {};
    int pan[kSoundVoices] = {};  // hundredths of a decibel, -10000..10000
};

// On once initSound has succeeded; every sound call does nothing while it is 0.
extern int soundEnabled;

int initSound(void* window = nullptr);
void releaseSound();

SoundBuffer* createSoundBufferFrom(const char* path);  // none (null) when missing or unusable
void deleteSoundBuffer(SoundBuffer* sound);
void playSoundBuffer(SoundBuffer* sound);
void setSoundBufferVolumeBy(SoundBuffer* sound, int volume);  // the next voice's, -10000..0
void playSoundBufferPanBy(SoundBuffer* sound, int panKind, int pan);
