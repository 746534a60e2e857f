#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qorvdata {

// Data/Sound.dat: scrambled records of a 32-bit id and a 256-byte path, ended by id -1 alone.
std::string soundTableBytes(const std::vector<std::pair<int, std::string>>& entries);

}  // namespace qorvdata
