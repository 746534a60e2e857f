#pragma once
#include <string>

namespace qorvdata {

// msgeng.dat / msgkor.dat from a numbered source ("NUMBER TEXT" lines, '#' comments): the
// texts in number order, "-" for a number left out, so that line n of the table is text n.
// Korean sources are UTF-8 and are written as EUC-KR. False (with the reason) for a text the
// game could not hold or would skip.
bool buildTextTable(const std::string& source, bool korean, std::string& out, std::string& error);

}  // namespace qorvdata
