#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/audio/SoundSink.h"

// A RIFF WAVE file read by its chunks: the "fmt " chunk gives the format and the first
// "data" chunk the samples; other chunks (LIST, fact, ...) are stepped over by their lengths.
struct WavFile {
    platform::audio::PcmFormat format;
    int formatTag = 0;      // 1 PCM (an extensible header with a PCM sub-format counts as 1)
    size_t dataOffset = 0;  // into the file's bytes
    size_t dataSize = 0;    // whole sample frames only, never past the end of the file
};

enum class WavResult {
    ok,
    notWave,     // no RIFF WAVE header
    badChunk,    // a chunk before the samples runs past the end, or its format chunk is short
    noFormat,
    noData,
};

WavResult parseWavFile(const uint8_t* bytes, size_t size, WavFile& out);
const char* wavResultText(WavResult result);
