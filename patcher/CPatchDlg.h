#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "patcher/PatchMessages.h"
#include "patcher/PatchView.h"

// The patch job: the server check, the one-second timer, the install directory, the two
// downloads, the list applied record by record, the launcher and the clean-up. It talks to
// its window only through PatchView, so the whole flow also runs without a display.
class CPatchDlg {
public:
    static constexpr unsigned PatchTimer = 1818;
    static constexpr unsigned PatchTimerPeriodMs = 1000;
    // The program ends with 0 only after a patch was applied.
    static constexpr int kExitPatched = 0;
    static constexpr int kExitFailed = 1;

    CPatchDlg(PatchView& view, std::string appName);

    // Who starts the launcher (program path, folder to run it in); the default spawns it.
    using LauncherFn = std::function<void(const std::string& program, const std::string& folder)>;
    void setLauncher(LauncherFn launcher) { launcher_ = std::move(launcher); }
    void setServer(std::string baseUrl) { server_ = std::move(baseUrl); }
    void setHttpTimeouts(long connectSeconds, long stallSeconds);

    // False when the server name does not resolve: the pair was shown and the dialog ended.
    bool OnInitDialog();
    void OnTimer(unsigned id);
    int ResolveServer(const std::string& host);  // 1 resolved, 2 not
    int ReadInstallDir();                        // 1 read, 0 missing or unusable
    int RunPatchJob();                           // the exit code
    int DownloadPatch();                         // 1 both files saved, 0 after a shown failure
    // 0 after a shown failure; 1 when it ended the job itself (exitCode() then tells how).
    int ApplyPatch();
    void StartLauncher();
    int CleanUpAndExit(int exitCode);  // deletes both downloads; returns exitCode
    void ShowMessage(const MessagePair& pair);

    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    const std::string& installDir() const { return installDir_; }

private:
    bool CreatePatchedFile(const std::string& name, const std::string& path, uint32_t size, std::FILE* archive);
    bool OverwritePatchedFile(const std::string& name, const std::string& path, uint32_t size, std::FILE* archive);
    void failTarget(const std::string& name, int error);
    std::string downloadPath(const char* name) const;
    bool confineTarget(const std::string& relative, std::string& path) const;
    const char* text(const MessagePair& pair) const { return korean_ ? pair.korean : pair.english; }

    PatchView& view_;
    std::string appName_;
    std::string server_;
    LauncherFn launcher_;
    long connectSeconds_ = 30;
    long stallSeconds_ = 60;
    bool korean_ = false;
    std::string serverAddress_;
    int jobFlag_ = 0;
    std::string installDir_;  // with symbolic links resolved
    bool ended_ = false;
    int exitCode_ = kExitFailed;
};

class PatchListReader;
// The bytes of the payloads a patch list announces up to the first record the job refuses
// (a bad command or a size beyond 32 bits): what the archive must hold.
uint64_t announcedPayloadBytes(PatchListReader& reader);

// The longest patch list taken: three short lines a record, some 26,000 records.
inline constexpr uint64_t kPatchListMaxBytes = uint64_t(4) << 20;

// The progress bar while the archive arrives, from the bytes saved before the block.
int archiveProgressPosition(uint64_t savedBytes);

// The text of a target name for the status line: UTF-8 as it is, other bytes read as EUC-KR.
std::string patchNameForDisplay(const std::string& name);

inline constexpr char kPatchArchiveName[] = "QorvPatch._pc";
inline constexpr char kPatchListName[] = "PatchInfo.txt";
// The names the server publishes them under.
inline constexpr char kPatchArchiveObject[] = "QorvPatch.txt";
inline constexpr char kPatchListObject[] = "PatchInfo.txt";
inline constexpr char kLauncherName[] = "qorvplay";
