/*
 * Formats a printf-style message into a fixed buffer, at most 1023 characters, and shows it in a
 * message box.
 */
#include "shell/UserMessage.h"

#include <cstdarg>
#include <cstdio>

#include "platform/base/MessageBox.h"

void showUserMessage(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);  // longer texts are cut
    va_end(args);
    platform::showMessageBox("User Message ^_^;", text);
}
