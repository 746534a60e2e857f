#pragma once
#include <string>
#include <vector>

#include "shell/SkirmishInfo.h"

namespace qorvdata {

// skirmish.dat: header, the unread block, count and the rows as they are.
bool buildSkirmishInfo(const std::vector<SkirmishRow>& rows, std::string& out);

// Rows "stage | game type | time limit | frag limit | blue characters | red characters" of a
// source; the character lists are up to eight indices 0-8 separated by blanks.
bool readSkirmishSource(const std::string& text, std::vector<SkirmishRow>& out, std::string& error);

}  // namespace qorvdata
