/*
 * Collects SDL text and key events in a bounded queue that the game polls. An SDL event watch sees
 * each event as it is added, converts its text to game bytes and stores it, leaving the event
 * itself in SDL's queue. The queue, the composition and the active flag are shared between threads
 * and are touched under one mutex. Starting and stopping both empty what was collected.
 */
#include "platform/textinput/TextInput.h"

#include <SDL.h>

#include <deque>
#include <mutex>

#include "platform/textinput/TextConversion.h"

namespace platform {
namespace {

// Events reach the watcher from whichever thread pushes them; the game reads on the main thread.
std::mutex lock;
std::deque<EntryEvent> pending;
std::string composition;
bool active = false;

// A burst of typing larger than this is not a person typing; the oldest is dropped.
constexpr size_t maxPending = 256;

EntryKey keyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return EntryKey::Enter;
        case SDL_SCANCODE_ESCAPE: return EntryKey::Escape;
        case SDL_SCANCODE_TAB: return EntryKey::Tab;
        case SDL_SCANCODE_BACKSPACE: return EntryKey::Backspace;
        case SDL_SCANCODE_HOME: return EntryKey::Home;
        case SDL_SCANCODE_LEFT: return EntryKey::Left;
        default: return EntryKey::Other;
    }
}

// The caller must hold the lock. With 256 events waiting, a new one pushes out the first.
void queue(EntryEvent&& event) {
    if (pending.size() >= maxPending) pending.pop_front();
    pending.push_back(std::move(event));
}

int watch(void*, SDL_Event* e) {
    std::lock_guard<std::mutex> guard(lock);
    if (!active) return 0;
    switch (e->type) {
        case SDL_TEXTINPUT: {
            // Committed text replaces what the IME was composing, so the composition must not
            // linger beside it.
            composition.clear();
            EntryEvent event;
            event.kind = EntryEvent::Text;
            event.text = utf8ToGameText(e->text.text);
            if (!event.text.empty()) queue(std::move(event));
            break;
        }
        case SDL_TEXTEDITING: composition = utf8ToGameText(e->edit.text); break;
        case SDL_KEYDOWN: {
            EntryEvent event;
            event.kind = EntryEvent::Key;
            event.key = keyOf(e->key.keysym.scancode);
            event.shift = (e->key.keysym.mod & KMOD_SHIFT) != 0;
            // Letter keys map to Other and are left out here, as their characters arrive through
            // SDL_TEXTINPUT.
            if (event.key != EntryKey::Other) queue(std::move(event));
            break;
        }
        default: break;
    }
    return 0;
}

}  // namespace

// The lock is released before SDL is called, because watch takes the same non-recursive mutex and
// may run during those calls.
void startTextInput() {
    {
        std::lock_guard<std::mutex> guard(lock);
        pending.clear();
        composition.clear();
        active = true;
    }
    // Shutting SDL's events down forgets every watcher, so the watcher is put in place anew.
    SDL_DelEventWatch(watch, nullptr);
    SDL_AddEventWatch(watch, nullptr);
    SDL_StartTextInput();
}

void stopTextInput() {
    SDL_StopTextInput();
    std::lock_guard<std::mutex> guard(lock);
    // The watcher stays registered; this flag makes it ignore later events.
    active = false;
    pending.clear();
    composition.clear();
}

bool textInputActive() {
    std::lock_guard<std::mutex> guard(lock);
    return active;
}

bool pollTextInput(EntryEvent& event) {
    std::lock_guard<std::mutex> guard(lock);
    if (pending.empty()) return false;
    event = std::move(pending.front());
    pending.pop_front();
    return true;
}

std::string textComposition() {
    std::lock_guard<std::mutex> guard(lock);
    // A copy, made while the lock is still held, since watch may change the original right
    // afterwards.
    return composition;
}

}  // namespace platform
