#pragma once

// Launcher and server problems: a box captioned "User Message ^_^;" that waits for OK.
void showUserMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
