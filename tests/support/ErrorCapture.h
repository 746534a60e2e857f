#pragma once
#include <functional>
#include <string>
#include <vector>

// Catches error reports during a test: boxes are recorded instead of shown, and a
// termination throws Terminated instead of ending the process.
struct Terminated {
    std::string header;
    std::string message;
};

struct ErrorReport {
    std::string header;
    std::string message;
};

class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const std::vector<ErrorReport>& reports() const;
    // Message boxes shown through the platform layer (captions and texts).
    const std::vector<ErrorReport>& boxes() const;
    void clear();
};

// The message of the termination run ends in under a capture; empty when it returns.
std::string terminationOf(const std::function<void()>& run);
