#include "tests/support/GameFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "shell/ConfigFile.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

void makeGameFolderCopy(const std::string& to, const std::vector<std::string>& copied,
                        const std::vector<std::string>& skipped) {
    auto named = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(gameDir())) {
        const std::string name = e.path().filename().string();
        const fs::path target = fs::path(to) / name;
        if (named(skipped, name)) continue;
        if (named(copied, name))
            fs::copy(e.path(), target, fs::copy_options::recursive);
        else
            fs::create_symlink(e.path(), target);
    }
}

bool writeConfigWithVideoMode(const std::string& folder, const std::string& videoMode) {
    ConfigRecords records;
    setDefaultConfig(records);
    const auto* name = std::find(kVideoModeNames, kVideoModeNames + kVideoModeCount, videoMode);
    if (name == kVideoModeNames + kVideoModeCount) return false;
    records.video.videoMode = static_cast<int>(name - kVideoModeNames);
    std::ofstream out(folder + "/initdata/qorv.cfg", std::ios::binary | std::ios::trunc);
    out << formatConfig(records);
    return static_cast<bool>(out.flush());
}
