#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/SoundBuffer.h"
#include "engine/Vector3.h"

// Game sounds by id, filled at start-up from "Data/Sound.dat".
inline constexpr int kSoundTableSize = 400;
extern SoundBuffer* soundTable[kSoundTableSize];

// Master effect volume in hundredths of a decibel, -1000..0.
extern int effectVolume;

// One record of the sound table file: a signed id (negative ends the table), then a
// zero-terminated path in 256 bytes. The ending record is its id alone.
inline constexpr int kSoundInfoIdSize = 4;
inline constexpr int kSoundInfoPathSize = 256;
inline constexpr int kSoundInfoSize = 260;
struct SoundInfo {
    int32_t id = -1;
    char path[kSoundInfoPathSize] = {};
};

enum class SoundInfoRead { record, end, truncated };
// Reads the next record through the scrambler; the path is always terminated.
SoundInfoRead readSoundInfo(FILE* file, SoundInfo& info);

int initSoundTable(const char* path, int volumePercent);
// The same from a file open at its start, path naming it in the reports; the file stays open.
int initSoundTableFrom(FILE* file, const char* path, int volumePercent);
void releaseSoundTable();
void setEffectVolumeBy(int percent);
void playSoundBy(int soundId, int volumePercent);
void playSoundFileBy(const char* path, int volumePercent);

// The volume arithmetic, in hundredths of a decibel.
int masterVolumeOf(int configuredVolume, int percent);
int playVolumeOf(int percent, int master);
int distanceVolumeOf(double distance, double range, int master);
// The pan of a source in the unit direction toSource from a listener facing a direction:
// positive (right) for a source drawn on the right of the listener's view.
int panOf(const double toSource[3], const double listenerDirection[3], bool reverse);

// Plays a table sound heard at the eye, facing a direction, from a source: quieter with
// distance, nothing at or beyond the range, and panned to the side of the view it is seen on
// (reversed with the stereo-reverse setting).
void play3DSoundAt(int soundId, const double eye[3], const double source[3], const double direction[3], double range);
void play3DSoundBy(int soundId, const Vector3& eye, const Vector3& source, const Vector3& direction, float range);
