#include "shell/TextEntry.h"

#include <cstring>
#include <string>

#include "engine/Input.h"
#include "platform/input/Input.h"
#include "platform/textinput/TextInput.h"
#include "shell/EditControl.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"

char editBuffer[1024];
int editLength = 0;
int editMaxLength = 0;
char editHistory[3][1024];
int editFieldX = 0, editFieldY = 0;
int editExitKey = 0;

namespace {
EditControl editField;

// Enter hands over at most this many bytes, cut before a two-byte character that would not fit.
constexpr int acceptedBytes = 127;

void takeControlText() {
    const char* text = editField.text();
    int n = 0;
    while (n < editField.length()) {
        int c = gameCharLength(text, n, editField.length());
        if (n + c > acceptedBytes) break;
        n += c;
    }
    std::memset(editBuffer, 0, sizeof editBuffer);
    std::memcpy(editBuffer, text, static_cast<size_t>(n));
    editLength = n;
}

void destroyControl() {
    editField.destroy();
    platform::stopTextInput();
}

// The control's subclass procedure for one key; false when the key goes on to the control.
bool editFieldProc(const platform::EntryEvent& event) {
    switch (event.key) {
        case platform::EntryKey::Enter:
            if (inputCooldown > 0) return false;
            takeControlText();
            destroyControl();
            closeEditField(1);
            editExitKey = 20;
            return true;
        case platform::EntryKey::Escape:
            destroyControl();
            closeEditField(0);
            return true;
        case platform::EntryKey::Tab:
            if (screenState != SCREEN_ONLINE_LOBBY) return false;
            takeControlText();
            destroyControl();
            closeEditField(1);
            editExitKey = event.shift ? 10 : 20;
            return true;
        case platform::EntryKey::Home:
        case platform::EntryKey::Left: return true;  // text is edited from its end only
        default: return false;
    }
}

// The press latches start cleared with each creation of the keyboard: a keyboard that exists is
// made anew, one released for an entry is made by the createKeyboard that follows.
void clearKeyLatches() {
    if (!platform::input::keyboardCreated()) return;
    releaseKeyboard();
    createKeyboard();
}

void controlKey(const platform::EntryEvent& event) {
    if (event.key == platform::EntryKey::Backspace) editField.backspace();
}
}  // namespace

void resetEditBuffer(int maxCharacters) {
    std::memset(editBuffer, 0, sizeof editBuffer);
    editLength = 0;
    editMaxLength = maxCharacters;
}

void openEditField(int maxCharacters) {
    editField.open(maxCharacters);
    editField.setText(editBuffer);
    platform::startTextInput();
}

bool editFieldAlive() { return editField.alive(); }

void destroyEditField() {
    if (editField.alive()) destroyControl();
}

void syncEditBuffer() {
    if (!textEntryActive) {
        // An entry ended by a screen change leaves its control behind; it goes now.
        if (editField.alive()) destroyControl();
        return;
    }
    // Escape must always end an entry, even one opened without its control.
    if (!platform::textInputActive()) platform::startTextInput();
    platform::EntryEvent event;
    while (textEntryActive && platform::pollTextInput(event)) {
        if (event.kind == platform::EntryEvent::Text) {
            editField.insert(event.text.data(), static_cast<int>(event.text.size()));
        } else if (!editFieldProc(event)) {
            controlKey(event);
        }
    }
    if (!textEntryActive || !editField.alive()) return;
    // An IME's unfinished syllable shows in the field as it would in the control.
    std::memset(editBuffer, 0, sizeof editBuffer);
    std::memcpy(editBuffer, editField.text(), static_cast<size_t>(editField.length()));
    editLength = editField.length();
    std::string composing = platform::textComposition();
    for (size_t i = 0; i < composing.size();) {
        int n = gameCharLength(composing.data(), static_cast<int>(i), static_cast<int>(composing.size()));
        if (editLength + n > editField.limit()) break;
        for (int k = 0; k < n; ++k) editBuffer[editLength++] = composing[i++];
    }
}

void pushEditHistory() {
    std::memcpy(editHistory[2], editHistory[1], sizeof editHistory[2]);
    std::memcpy(editHistory[1], editHistory[0], sizeof editHistory[1]);
    std::memcpy(editHistory[0], editBuffer, sizeof editHistory[0]);
}

void resetKeyInput() {
    clearKeyLatches();
    inputCooldown = 5;
    editMaxLength = 0;
    editLength = 0;
}

void closeEditField(int accept) {
    textEntryActive = 0;
    if (accept) {
        resetKeyInput();
        createKeyboard();
        pushEditHistory();
    } else {
        int n = editMaxLength < 0 ? 0 : editMaxLength > 1024 ? 1024 : editMaxLength;
        std::memset(editBuffer, 0, static_cast<size_t>(n));
        resetKeyInput();
        createKeyboard();
    }
    editMaxLength = 0;
    editLength = 0;
    inputCooldown = 10;
}
