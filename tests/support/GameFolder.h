#pragma once
#include <string>
#include <vector>

// A game folder of its own for a run that may change it: each entry of the demo folder is
// copied when named in copied, left out when named in skipped, and linked otherwise.
void makeGameFolderCopy(const std::string& to, const std::vector<std::string>& copied,
                        const std::vector<std::string>& skipped = {});

// The folder's initdata/qorv.cfg with the default settings but for the video mode (one of the
// file's names, "800x600"); false for a name that is none or a file that cannot be written.
// The demo folder has no configuration: a game writes one at its first start.
bool writeConfigWithVideoMode(const std::string& folder, const std::string& videoMode);
