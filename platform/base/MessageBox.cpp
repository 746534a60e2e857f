/*
 * Hands a message to the hook if one is set; otherwise converts caption and text to UTF-8 and
 * shows them in an SDL box owned by the window last given. Without a usable display, or when SDL
 * reports an error, the converted text goes to standard error. The hook gets the bytes
 * unconverted.
 */
#include "platform/base/MessageBox.h"

#include <SDL.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {
MessageBoxHook& hookSlot() {
    static MessageBoxHook hook;
    return hook;
}
SDL_Window* owner = nullptr;

bool displayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // SDL's offscreen and dummy drivers put nothing on a screen, so they count as no display even
    // when DISPLAY is set.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}
}  // namespace

std::string gameTextToUtf8(const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return text;
    iconv_t cd = iconv_open("UTF-8", "EUC-KR");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char in[2] = {text[i], i + 1 < text.size() ? text[i + 1] : '\0'};
        char buf[8];
        char* inPtr = in;
        size_t inLeft = 2;
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        // A high byte is tried together with the byte after it. One that ends the text has no
        // partner and goes straight to '?'.
        if (i + 1 < text.size() && iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
            out.append(buf, static_cast<size_t>(outPtr - buf));
            i += 2;
        } else {
            // Resets the converter after a failed pair. Only one byte is skipped, so an ASCII
            // character after a stray high byte is still kept.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out += '?';
            ++i;
        }
    }
    iconv_close(cd);
    return out;
}

void setMessageBoxHook(MessageBoxHook hook) { hookSlot() = std::move(hook); }

void setMessageBoxOwner(void* sdlWindow) { owner = static_cast<SDL_Window*>(sdlWindow); }

void showMessageBox(const char* caption, const char* text) {
    std::string cap = caption ? caption : "";
    std::string body = text ? text : "";
    if (hookSlot()) {
        hookSlot()(cap, body);
        return;
    }
    std::string capUtf8 = gameTextToUtf8(cap);
    std::string bodyUtf8 = gameTextToUtf8(body);
    if (displayAvailable() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, capUtf8.c_str(), bodyUtf8.c_str(), owner) == 0)
        return;
    std::fprintf(stderr, "[%s] %s\n", capUtf8.c_str(), bodyUtf8.c_str());
    std::fflush(stderr);
}

}  // namespace platform
