/*
 * Reports errors to the user and, for fatal ones, ends the program. Tagged and untagged calls meet
 * in one reporting step, which builds a timed header, formats the message, logs both if logging is
 * on and passes them to the display hook. Fatal calls then run the termination hook and exit with
 * status 1. The hooks and the log switch are shared by the whole process, not kept per tag.
 */
#include "engine/ClassTag.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/LocalTime.h"
#include "platform/base/MessageBox.h"

namespace {
constexpr int kHeaderSize = 256;
constexpr int kMessageSize = 1024;

// These start from constants, so a tag constructed during another file's static initialization
// finds them ready, and the hook it installs is not overwritten later.
ErrorDisplayHook displayHook = showErrorBox;
ClassTag::TerminationHook terminationHook = nullptr;
bool logEnabled = false;

void appendToLog(const char* header, const char* message) {
    FILE* f = std::fopen("ERROR.TXT", "at+");
    // If the log cannot be opened the entry is dropped, and the error is still displayed.
    if (!f) return;
    std::fseek(f, 0, SEEK_END);
    std::fprintf(f, "%s\n%s\n", header, message);
    for (int i = 0; i < 80; ++i) std::fputc('-', f);
    std::fputc('\n', f);
    std::fclose(f);
}

void report(const char* className, bool termination, const char* format, va_list args) {
    char header[kHeaderSize];
    char message[kMessageSize];
    formatErrorHeader(header, kHeaderSize, className, termination);
    // Longer messages are cut to 1023 characters. The arguments can be walked only once, so the
    // log and the display share this text.
    std::vsnprintf(message, kMessageSize, format, args);
    if (logEnabled) appendToLog(header, message);
    (displayHook ? displayHook : showErrorBox)(header, message);
}

[[noreturn]] void terminate() {
    // The hook may return; the exit follows in any case.
    if (terminationHook) terminationHook();
    std::exit(1);
}
}  // namespace

void formatErrorHeader(char* out, int outSize, const char* className, bool termination) {
    platform::LocalTime t = platform::localTimeNow();
    const char* kind = termination ? "Termination" : "Message";
    if (className)
        std::snprintf(out, static_cast<size_t>(outSize), "Error in %s - %s at %d/%d/%d/%d:%d:%d(%d)", className, kind,
                      t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    else
        std::snprintf(out, static_cast<size_t>(outSize), "Error %s at %d/%d/%d/%d:%d:%d(%d)", kind, t.year, t.month,
                      t.day, t.hour, t.minute, t.second, t.millisecond);
}

ClassTag::ClassTag(const char* text, TerminationHook hook) : displayText(text) {
    // A tag without a hook leaves the present one alone; among tags that bring one, the last
    // constructed wins.
    if (hook) terminationHook = hook;
}

void ClassTag::errorMessage(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    report(displayText, false, format, args);
    va_end(args);
}

void ClassTag::errorTermination(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    report(displayText, true, format, args);
    // Must come before terminate(), which does not return.
    va_end(args);
    terminate();
}

void errorMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(nullptr, false, format, args);
    va_end(args);
}

void errorTermination(const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(nullptr, true, format, args);
    va_end(args);
    terminate();
}

void showErrorBox(const char* header, const char* message) { platform::showMessageBox(header, message); }

// Null brings back the message box, whereas a null termination hook simply means none.
void setErrorDisplayHook(ErrorDisplayHook hook) { displayHook = hook ? hook : showErrorBox; }
void setTerminationHook(ClassTag::TerminationHook hook) { terminationHook = hook; }
void setErrorLogEnabled(bool enabled) { logEnabled = enabled; }
