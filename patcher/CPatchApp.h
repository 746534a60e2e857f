#pragma once
#include <functional>
#include <string>
#include <vector>

class CPatchDlg;
class DialogPatchView;

// The downloader's start: the HTTP library, the token gate, then the dialog runs modally.
class CPatchApp {
public:
    // appName: the program's file name without its extension; it captions every box.
    explicit CPatchApp(std::string appName) : appName_(std::move(appName)) {}

    // Tests reach the dialog before it runs, to change its server, launcher or time-outs.
    using DialogSetup = std::function<void(CPatchDlg& dialog, DialogPatchView& view)>;
    void setDialogSetup(DialogSetup setup) { setup_ = std::move(setup); }

    // args: the command line after the program's name. Returns the process's exit code.
    int InitInstance(const std::vector<std::string>& args);

private:
    std::string appName_;
    DialogSetup setup_;
};

// The command line must be the token alone, byte for byte.
bool patchTokenAccepted(const std::vector<std::string>& args, const std::string& token);

// The application name from argv[0]: its file name without the extension.
std::string patchAppName(const char* argv0);
