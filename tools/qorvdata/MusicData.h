#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qorvdata {

inline constexpr int kMusicRate = 44100;

// 16-bit mono samples at kMusicRate as a 64 kbit/s mp3 stream.
bool encodeMp3(const std::vector<int16_t>& samples, std::string& out);

}  // namespace qorvdata
