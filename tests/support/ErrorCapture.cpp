#include "tests/support/ErrorCapture.h"

#include "engine/ClassTag.h"
#include "platform/base/MessageBox.h"

namespace {
std::vector<ErrorReport> capturedReports;
std::vector<ErrorReport> capturedBoxes;
ErrorReport lastReport;

void captureDisplay(const char* header, const char* message) {
    lastReport = {header, message};
    capturedReports.push_back(lastReport);
}

void throwTermination() { throw Terminated{lastReport.header, lastReport.message}; }
}  // namespace

ErrorCapture::ErrorCapture() {
    clear();
    setErrorDisplayHook(captureDisplay);
    setTerminationHook(throwTermination);
    platform::setMessageBoxHook(
        [](const std::string& caption, const std::string& text) { capturedBoxes.push_back({caption, text}); });
}

ErrorCapture::~ErrorCapture() {
    setErrorDisplayHook(nullptr);
    setTerminationHook(nullptr);
    platform::setMessageBoxHook(nullptr);
}

const std::vector<ErrorReport>& ErrorCapture::reports() const { return capturedReports; }
const std::vector<ErrorReport>& ErrorCapture::boxes() const { return capturedBoxes; }
void ErrorCapture::clear() {
    capturedReports.clear();
    capturedBoxes.clear();
}

std::string terminationOf(const std::function<void()>& run) {
    ErrorCapture capture;
    try {
        run();
    } catch (const Terminated& t) {
        return t.message;
    }
    return "";
}
