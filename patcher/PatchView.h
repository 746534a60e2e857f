#pragma once
#include <string>

// What the patch job needs of its dialog. The real one is a window; tests record.
class PatchView {
public:
    virtual ~PatchView() = default;
    virtual void setProgress(int position) = 0;          // 0 to 100
    virtual void setStatus(const std::string& text) = 0;  // shown at once, as it is
    virtual void showMessage(const std::string& text) = 0;  // modal, OK, exclamation icon
    // Each tick of a started timer calls CPatchDlg::OnTimer with its id.
    virtual void startTimer(unsigned id, unsigned periodMs) = 0;
    virtual void stopTimer(unsigned id) = 0;
    // Closes the dialog; the program ends with this code.
    virtual void endDialog(int exitCode) = 0;
    // While the job runs, closing the window asks the player this question.
    virtual void offerStop(const std::string& question) {}
    // Lets the window handle what waits for it, without waiting; false once the player has
    // asked to stop.
    virtual bool keepGoing() { return true; }
};
