/*
 * Adapts the platform's progress dialog to the PatchView calls the patch job makes. The job takes
 * its view at construction and the view needs the job for its ticks, so attach() links them
 * afterwards; ticks before that are dropped.
 */
#pragma once
#include <string>

#include "patcher/PatchView.h"
#include "platform/dialog/ProgressDialog.h"

class CPatchDlg;

// The patch job's window: the platform's progress dialog with the downloader's title.
class DialogPatchView : public PatchView {
public:
    explicit DialogPatchView(const std::string& appName);
    void attach(CPatchDlg* dialog) { dialog_ = dialog; }

    void setProgress(int position) override { window_.setProgress(position); }
    void setStatus(const std::string& text) override { window_.setStatus(text); }
    void showMessage(const std::string& text) override { window_.showMessage(text); }
    void startTimer(unsigned id, unsigned periodMs) override;
    void stopTimer(unsigned id) override { window_.stopTimer(id); }
    void endDialog(int exitCode) override { window_.end(exitCode); }
    void offerStop(const std::string& question) override { window_.setStopQuestion(question); }
    // Pumps first, so a stop asked during a long copy is seen by this same call.
    bool keepGoing() override {
        window_.pump();
        return !window_.stopAsked();
    }

    int runModal(int closedResult) { return window_.runModal(closedResult); }
    platform::ProgressDialog& window() { return window_; }

private:
    platform::ProgressDialog window_;
    // Not owned; must outlive the timer's ticks.
    CPatchDlg* dialog_ = nullptr;
};
