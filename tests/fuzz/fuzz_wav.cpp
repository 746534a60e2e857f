// WAV files read by their chunks.
#include <cstdint>
#include <cstdlib>

#include "engine/WavFile.h"
#include "platform/audio/RecordingSoundSink.h"

// Parses the input as a WAV file, checks that its samples lie inside the input in whole blocks,
// and hands them to a recording sink.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavFile wav;
    if (parseWavFile(data, size, wav) != WavResult::ok) return 0;
    // Subtracting cannot wrap once the offset is known to fit, while a sum of the two could: 44
    // bytes with offset 40 leave at most 4.
    if (wav.dataOffset > size || wav.dataSize > size - wav.dataOffset) std::abort();
    if (wav.format.blockAlign > 0 && wav.dataSize % static_cast<size_t>(wav.format.blockAlign) != 0) std::abort();
    platform::audio::RecordingSoundSink sink;
    sink.createVoices(wav.format, data + wav.dataOffset, wav.dataSize, 8);
    return 0;
}
