#include "patcher/CPatchDlg.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "patcher/PatchLanguage.h"
#include "patcher/PatchPaths.h"
#include "patcher/PatchSettings.h"
#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"
#include "platform/http/Http.h"
#include "platform/process/Process.h"

namespace {

using namespace patchtext;

// Patch targets lie this many folders deep at most where stopped writes are looked for.
constexpr int kLeftoverDepth = 8;

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

}  // namespace

int archiveProgressPosition(uint64_t savedBytes) {
    uint64_t p = savedBytes / 8000000 * 100 + savedBytes % 8000000 * 100 / 8000000;
    if (p <= 93) return static_cast<int>(p);
    if (p <= 119) return 94;
    if (p <= 149) return 96;
    if (p <= 179) return 98;
    return 99;
}

std::string patchNameForDisplay(const std::string& name) {
    return validUtf8(name) ? name : platform::gameTextToUtf8(name);
}

CPatchDlg::CPatchDlg(PatchView& view, std::string appName)
    : view_(view),
      appName_(std::move(appName)),
      server_(readPatchServer()),
      stallSeconds_(readStallSeconds()),
      korean_(IsKoreanSystem()) {
    launcher_ = [](const std::string& program, const std::string& folder) {
        std::string error;
        if (platform::spawnProgram(program, {}, folder, &error) < 0)
            std::fprintf(stderr, "qorvpatch: cannot start the launcher: %s\n", error.c_str());
    };
}

void CPatchDlg::setHttpTimeouts(long connectSeconds, long stallSeconds) {
    connectSeconds_ = connectSeconds;
    stallSeconds_ = stallSeconds;
}

void CPatchDlg::ShowMessage(const MessagePair& pair) { view_.showMessage(text(pair)); }

int CPatchDlg::ResolveServer(const std::string& host) {
    std::string address;
    if (!platform::resolveHostName(host, address)) return 2;
    serverAddress_ = address;
    return 1;
}

bool CPatchDlg::OnInitDialog() {
    if (ResolveServer(platform::urlHost(server_)) != 1) {
        ShowMessage(kDnsFailed);
        view_.endDialog(kExitFailed);
        return false;
    }
    view_.offerStop(text(kStopQuestion));
    jobFlag_ = 1;
    view_.startTimer(PatchTimer, PatchTimerPeriodMs);
    return true;
}

void CPatchDlg::OnTimer(unsigned) {
    view_.stopTimer(PatchTimer);
    if (!jobFlag_) return;
    jobFlag_ = 0;
    view_.endDialog(RunPatchJob());
}

int CPatchDlg::RunPatchJob() {
    if (!ReadInstallDir()) {
        ShowMessage(kRegistryError);
        return kExitFailed;
    }
    // An apply that was stopped or killed part way is put back first: the patch starts again
    // from the install as it was.
    if (const uint64_t undone = undo_.restoreLeftover([this] { view_.keepGoing(); }))
        std::fprintf(stderr, "qorvpatch: %llu records of an unfinished patch were put back\n",
                     static_cast<unsigned long long>(undone));
    // What a stopped run left under temporary names (downloads, half-written targets).
    platform::removeAtomicLeftovers(installDir_, kLeftoverDepth);
    if (!DownloadPatch()) {
        if (stopped_) return kExitFailed;
        ShowMessage(kDownloadError);
        return kExitFailed;
    }
    if (!ApplyPatch()) {
        if (stopped_) return kExitFailed;
        // The downloads stay for a look at what was refused; only a finished patch and a target
        // that cannot be written take them away.
        ShowMessage(kPatchingError);
        return kExitFailed;
    }
    return ended_ ? exitCode_ : CleanUpAndExit(kExitPatched);
}

int CPatchDlg::ReadInstallDir() {
    installDir_.clear();
    std::string dir;
    InstallDirRead read = readInstallDirValue(dir);
    if (read == InstallDirRead::keyMissing) {
        ShowMessage(kNotInstalled);
        return 0;
    }
    // Everything is written below this folder, so it must be a real one named in full.
    std::string real = read == InstallDirRead::ok && !dir.empty() && dir[0] == '/' ? realPath(dir) : std::string();
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "qorvpatch: the install directory \"%s\" is not a folder\n", dir.c_str());
        ShowMessage(kNotInstalled);
        return 0;
    }
    installDir_ = real;
    undo_.attach(real);
    return 1;
}

std::string CPatchDlg::downloadPath(const char* name) const {
    return platform::resolveGamePath(installDir_ + "/" + name);
}

void CPatchDlg::failTarget(const std::string& name, int error) {
    // The system's own words for the failure, alone, like the other boxes.
    view_.showMessage(name + ": " + std::strerror(error ? error : EIO));
    CleanUpAndExit(kExitFailed);
}

void CPatchDlg::StartLauncher() {
    std::string program = platform::resolveGamePath(installDir_ + "/" + kLauncherName);
    if (launcher_) launcher_(program, installDir_);
}

int CPatchDlg::CleanUpAndExit(int exitCode) {
    for (const char* name : {kPatchArchiveName, kPatchListName}) {
        if (std::remove(downloadPath(name).c_str()) != 0) ShowMessage(kDeleteError);
    }
    ended_ = true;
    exitCode_ = exitCode;
    return exitCode;
}
