#pragma once
#include <string>

// Typing for the text-entry field on SDL text input: committed text (from the keyboard or an
// IME) as the game's bytes, the composition an IME is still building, and the keys that edit
// or end an entry. Events are collected while text input is on, from the event queue as it
// fills, so the window's own event pump stays as it is.
namespace platform {

enum class EntryKey { Enter, Escape, Tab, Backspace, Home, Left, Other };

struct EntryEvent {
    enum Kind { Text, Key } kind = Text;
    std::string text;  // Text: game bytes (EUC-KR / ASCII), never empty
    EntryKey key = EntryKey::Other;
    bool shift = false;  // Key: a Shift key was held
};

// Starts or stops SDL text input and the collection of events; starting drops what was left.
void startTextInput();
void stopTextInput();
bool textInputActive();

// The next collected event, oldest first; false when none is waiting.
bool pollTextInput(EntryEvent& event);

// The IME's composition in progress as game bytes, empty when none.
std::string textComposition();

}  // namespace platform
