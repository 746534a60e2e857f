/*
 * Ties the window's title and timer to the job; ticks reach OnTimer only while a dialog is
 * attached.
 */
#include "patcher/DialogPatchView.h"

#include "patcher/CPatchDlg.h"
#include "patcher/PatchMessages.h"

DialogPatchView::DialogPatchView(const std::string& appName) : window_(appName, patchtext::kTitle) {}

void DialogPatchView::startTimer(unsigned id, unsigned periodMs) {
    window_.startTimer(id, periodMs, [this](unsigned tick) {
        if (dialog_) dialog_->OnTimer(tick);
    });
}
