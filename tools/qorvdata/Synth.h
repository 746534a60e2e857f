#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small sound synthesis for the demo content: every sound and tune is made at build time.
namespace qorvdata::synth {

enum class Wave { tone, square, noise };

// A sweep from startHz to endHz over the length with a quick attack and an exponential
// decay; noise is low-passed with its cut-off swept the same way.
std::vector<int16_t> sweep(Wave wave, double startHz, double endHz, double seconds, int rate, uint32_t seed);

// A looping tune: bass, arpeggio and drums over a four-chord progression.
std::vector<int16_t> tune(int rootNote, int beatsPerMinute, int pattern, int bars, int rate);

// A canonical PCM WAV file (16-bit mono); with an INFO list chunk before the samples when asked.
std::string wavBytes(const std::vector<int16_t>& samples, int rate, bool withInfo);

}  // namespace qorvdata::synth
