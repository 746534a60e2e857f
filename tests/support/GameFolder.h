#pragma once
#include <string>
#include <vector>

// A game folder of its own for a run that may change it: each entry of the demo folder is
// copied when named in copied, left out when named in skipped, and linked otherwise.
void makeGameFolderCopy(const std::string& to, const std::vector<std::string>& copied,
                        const std::vector<std::string>& skipped = {});
