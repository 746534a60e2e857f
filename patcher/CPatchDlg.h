#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "patcher/PatchListReader.h"
#include "patcher/PatchMessages.h"
#include "patcher/PatchUndo.h"
#include "patcher/PatchView.h"
#include "platform/base/GamePath.h"

// The patch job: the server check, the one-second timer, the install directory, the two
// downloads, the list applied record by record, the launcher and the clean-up. It talks to
// its window only through PatchView, so the whole flow also runs without a display. The
// player may stop it at any time: the install is then left as it was before the patch.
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
    // The player stopped the job (DownloadPatch or ApplyPatch then returned 0, showing nothing).
    bool stopped() const { return stopped_; }
    const std::string& installDir() const { return installDir_; }

private:
    // How a target's writing went: written, refused before anything changed (the target
    // cannot be opened), failed part way or for want of room, or stopped by the player.
    enum class Write { Done, CannotOpen, Failed, Stopped };
    Write CreatePatchedFile(const std::string& path, uint32_t size, std::FILE* archive, int& error);
    Write OverwritePatchedFile(const std::string& path, uint32_t size, std::FILE* archive, int& error);
    Write copyPayload(std::FILE* from, std::FILE* to, uint64_t count, int& error);
    Write publish(platform::AtomicFileWriter& out, const std::string& path, int& error);
    int stopApply();
    void failTarget(const std::string& name, int error);
    std::string downloadPath(const char* name) const;
    bool confineTarget(const std::string& relative, std::string& path) const;
    const char* text(const MessagePair& pair) const { return korean_ ? pair.korean : pair.english; }

    PatchView& view_;
    std::string appName_;
    std::string server_;
    LauncherFn launcher_;
    long connectSeconds_ = 30;
    long stallSeconds_;
    bool korean_ = false;
    std::string serverAddress_;
    int jobFlag_ = 0;
    std::string installDir_;  // with symbolic links resolved
    bool ended_ = false;
    bool stopped_ = false;
    int exitCode_ = kExitFailed;
    PatchUndo undo_;
};

// The bytes of the payloads a patch list announces up to the first record the job refuses
// (a bad command or a size beyond 32 bits): what the archive must hold.
uint64_t announcedPayloadBytes(PatchListReader& reader);

// The longest patch list taken, against a server that never ends it: 2^20 records with every
// line as long as it may be.
inline constexpr uint64_t kPatchListMaxRecords = uint64_t(1) << 20;
inline constexpr uint64_t kPatchListMaxBytes = kPatchListMaxRecords * kPatchRecordMaxBytes;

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
