#pragma once
#include <functional>
#include <string>

namespace platform {

// A modal box with one OK button. Caption and text are the game's bytes (EUC-KR or ASCII).
// Shown through SDL where a display exists, else written to standard error.
void showMessageBox(const char* caption, const char* text);

// Tests see every box here instead of a window; an empty function removes the hook.
using MessageBoxHook = std::function<void(const std::string& caption, const std::string& text)>;
void setMessageBoxHook(MessageBoxHook hook);

// The window that owns boxes (an SDL_Window*), set by the window layer.
void setMessageBoxOwner(void* sdlWindow);

// EUC-KR / ASCII game text to UTF-8 for display; undecodable bytes become '?'.
std::string gameTextToUtf8(const std::string& text);

}  // namespace platform
