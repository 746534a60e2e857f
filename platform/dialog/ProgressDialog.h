#pragma once
#include <functional>
#include <map>
#include <string>

namespace platform {

// Opens the display for dialogs once per process; false when there is none.
bool dialogInit();

// A modal box with an OK button and the warning icon, owned by the dialog when one is
// given; returns when the user closes it. Texts are UTF-8 and shown as they are.
class ProgressDialog;
void showDialogMessage(const std::string& caption, const std::string& text, ProgressDialog* owner = nullptr);

// Tests: every box is still built and shown, handed to this function and then answered
// with OK by itself. An empty function restores boxes that wait for the user.
using DialogMessageObserver = std::function<void(const std::string& caption, const std::string& text)>;
void setDialogMessageObserver(DialogMessageObserver observer);
// Tests: every question is still built and shown, handed to this function and then answered
// with what it returns (true: yes). An empty function restores questions that wait.
using DialogQuestionObserver = std::function<bool(const std::string& caption, const std::string& text)>;
void setDialogQuestionObserver(DialogQuestionObserver observer);

// A small borderless window, centred and kept above the others, with a picture, a title,
// a progress bar (0 to 100) and a centred status line. While a timer callback runs, the
// window is brought up to date by setProgress, setStatus and pump, never waiting for a paint,
// and closing it or Esc ask the stop question, if one was given, beside the running work;
// before that, Esc or Enter close it.
class ProgressDialog {
public:
    ProgressDialog(const std::string& appName, const std::string& title);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void setProgress(int position);
    void setStatus(const std::string& text);
    void showMessage(const std::string& text);  // captioned with the application name

    // Asked (yes or no, the work going on meanwhile) when the window is closed while a timer
    // callback runs; a yes is told by stopAsked.
    void setStopQuestion(const std::string& text);
    bool stopAsked() const;
    // Handles what waits for the window (repaints, keys, a close, an answer) and returns at
    // once; often called, it does the work at most every few milliseconds.
    void pump();

    using TimerFn = std::function<void(unsigned id)>;
    void startTimer(unsigned id, unsigned periodMs, TimerFn onTick);
    void stopTimer(unsigned id);

    // Shows the window and runs its loop until end() or a close by Esc or Enter, which
    // gives closedResult.
    int runModal(int closedResult);
    void end(int result);

    // Read back for tests.
    std::string statusText() const;
    int progress() const;
    bool isShown() const;
    // Queues a key press (a GDK key name such as "Escape") for the window, handled by its
    // loop as a real one would be.
    void pressKey(const std::string& keyName);

    struct Impl;

private:
    friend void showDialogMessage(const std::string&, const std::string&, ProgressDialog*);
    Impl* impl_;
};

}  // namespace platform
