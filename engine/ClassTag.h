#pragma once
#include <cstdarg>

// Error context of one class: reports a message (the program goes on) or a termination
// (shown, then the program ends with exit code 1).
class ClassTag {
public:
    using TerminationHook = void (*)();
    explicit ClassTag(const char* displayText, TerminationHook hook = nullptr);
    virtual ~ClassTag() = default;

    const char* text() const { return displayText; }

    void errorMessage(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    [[noreturn]] void errorTermination(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    const char* displayText;
};

// The same reporters without a class.
void errorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void errorTermination(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The display hook's one value: a message box captioned with the header.
void showErrorBox(const char* header, const char* message);

// Process-wide state of the reporting unit.
using ErrorDisplayHook = void (*)(const char* header, const char* message);
void setErrorDisplayHook(ErrorDisplayHook hook);       // null restores showErrorBox
void setTerminationHook(ClassTag::TerminationHook hook);  // called before the exit; may throw (tests)
void setErrorLogEnabled(bool enabled);                 // also append to ERROR.TXT (off)

// Formats a report header; exposed for the log and for tests.
void formatErrorHeader(char* out, int outSize, const char* className, bool termination);
