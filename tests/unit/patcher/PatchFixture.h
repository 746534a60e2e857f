#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "patcher/CPatchDlg.h"
#include "patcher/PatchView.h"
#include "tests/support/TempDir.h"

// Records what the patch job shows, instead of a window.
class RecordingView : public PatchView {
public:
    std::vector<int> progress;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<std::pair<unsigned, unsigned>> timersStarted;
    std::vector<unsigned> timersStopped;
    std::vector<int> ends;
    std::string stopQuestion;
    // Whether the job goes on when it asks (a player's stop, scripted); unset: always.
    std::function<bool()> goOn;

    void setProgress(int position) override { progress.push_back(position); }
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void startTimer(unsigned id, unsigned periodMs) override { timersStarted.emplace_back(id, periodMs); }
    void stopTimer(unsigned id) override { timersStopped.push_back(id); }
    void endDialog(int exitCode) override { ends.push_back(exitCode); }
    void offerStop(const std::string& question) override { stopQuestion = question; }
    bool keepGoing() override { return !goOn || goOn(); }
};

// An install directory with its registry store, beside a folder that must stay untouched.
class PatchFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string installPath(const std::string& name) const { return install + "/" + name; }
    void setInstallDirValue(const std::string& value);
    void putDownloads(const std::string& archive, const std::string& list);
    std::unique_ptr<CPatchDlg> makeDialog();
    std::unique_ptr<CPatchDlg> makeDialog(PatchView& shownIn);
    // ReadInstallDir then ApplyPatch; its result.
    int apply(CPatchDlg& dialog);

    TempDir root;
    std::string install;  // root/game, symbolic links resolved
    std::string outside;  // root/outside
    RecordingView view;
    std::vector<std::pair<std::string, std::string>> launches;
};

void writeBytes(const std::string& path, const std::string& bytes);
// A string value under the patcher's settings key.
void setPatchSetting(const char* name, const std::string& value);
std::string readBytes(const std::string& path);
bool pathExists(const std::string& path);
// Every file below dir with its contents, by path relative to dir; links by "-> target",
// pipes, devices and sockets by "<special>".
std::map<std::string, std::string> snapshot(const std::string& dir);

// A patch list from records of (size line, name, command), CR LF line ends.
std::string patchList(const std::vector<std::vector<std::string>>& records);

// The English texts used by the checks.
inline const std::string kCompletedText = "Qorv Patch Completed. Enjoy game!";
inline const std::string kDataErrorText = "File data error occured in PatchInfo.txt.";
