#pragma once

// The one-line edit control behind the text-entry field: holds the typed game bytes, takes only
// whole characters up to its byte limit, and edits from the end (Backspace removes a two-byte
// KS X 1001 character whole).
class EditControl {
public:
    static constexpr int capacity = 1023;

    // Creates the control, empty, for at most maxBytes bytes (cut to the capacity).
    void open(int maxBytes);
    void destroy();
    bool alive() const { return isAlive; }

    // Replaces the text; cut at the limit on a character boundary.
    void setText(const char* bytes);
    // Appends typed text, character by character, while each one still fits.
    void insert(const char* bytes, int count);
    void backspace();
    void clear();

    const char* text() const { return buffer; }
    int length() const { return used; }
    int limit() const { return maxBytes; }

private:
    bool isAlive = false;
    int maxBytes = 0;
    int used = 0;
    char buffer[capacity + 1] = {};
};

// Length of the character that starts at text[i]: 2 for a lead byte with its trail, else 1.
int gameCharLength(const char* text, int i, int end);
