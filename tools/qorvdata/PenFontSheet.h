#pragma once
#include <string>
#include <vector>

namespace qorvdata {

// The pen's 256 x 256 font sheet ("Interface\PenFont"): white pixels whose alpha is the
// coverage of the large and small fonts and the big digits, in the cells the pen cuts.
bool renderPenFontSheet(std::vector<unsigned char>& rgba, std::string& error);

}  // namespace qorvdata
