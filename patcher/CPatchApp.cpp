/*
 * Takes the patch program from its command line to its exit code. InitInstance starts the HTTP
 * library, checks the token, then builds the view and the dialog and runs them modally; a step
 * that fails ends the run with a failure code before any later step.
 */
#include "patcher/CPatchApp.h"

#include <cstdio>

#include "patcher/CPatchDlg.h"
#include "patcher/DialogPatchView.h"
#include "patcher/PatchMessages.h"
#include "patcher/PatchSettings.h"
#include "platform/dialog/ProgressDialog.h"
#include "platform/http/Http.h"

bool patchTokenAccepted(const std::vector<std::string>& args, const std::string& token) {
    // An empty token matches nothing, not even an empty argument.
    return args.size() == 1 && !token.empty() && args[0] == token;
}

std::string patchAppName(const char* argv0) {
    std::string name = argv0 ? argv0 : "";
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is kept: "/opt/a.b.bin" gives "a.b", ".tool"
    // stays ".tool".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "qorvpatch" : name;
}

int CPatchApp::InitInstance(const std::vector<std::string>& args) {
    bool display = platform::dialogInit();
    if (!platform::httpInit()) {
        platform::showDialogMessage(appName_, patchtext::kSocketStartFailed);
        return CPatchDlg::kExitFailed;
    }
    if (!patchTokenAccepted(args, readPatchToken())) {
        platform::showDialogMessage(appName_, patchtext::kWrongCommandLine);
        return CPatchDlg::kExitFailed;
    }
    if (!display) {
        std::fprintf(stderr, "%s: no display to show the patch dialog on\n", appName_.c_str());
        return CPatchDlg::kExitFailed;
    }
    DialogPatchView view(appName_);
    CPatchDlg dialog(view, appName_);
    view.attach(&dialog);
    // Runs after the constructor has read the settings, so it can replace them, and before
    // OnInitDialog resolves the server's name.
    if (setup_) setup_(dialog, view);
    if (!dialog.OnInitDialog()) return dialog.ended() ? dialog.exitCode() : CPatchDlg::kExitFailed;
    // Closed by Esc or Enter before the job started: nothing was patched.
    return view.runModal(CPatchDlg::kExitFailed);
}
