/*
 * Keeps a zero-terminated line of one- and two-byte characters that is edited only at its end.
 * Text enters through insert, which does nothing until open has run.
 */
#include "shell/EditControl.h"

int gameCharLength(const char* text, int i, int end) {
    return (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < end ? 2 : 1;
}

void EditControl::open(int max) {
    isAlive = true;
    maxBytes = max < 0 ? 0 : max > capacity ? capacity : max;
    clear();
}

void EditControl::destroy() {
    isAlive = false;
    clear();
}

void EditControl::clear() {
    used = 0;
    buffer[0] = 0;
}

void EditControl::setText(const char* bytes) {
    clear();
    int n = 0;
    while (bytes[n] != 0) ++n;
    insert(bytes, n);
}

void EditControl::insert(const char* bytes, int count) {
    if (!isAlive) return;
    int i = 0;
    while (i < count) {
        int n = gameCharLength(bytes, i, count);
        // Stops at the first character that does not fit: with one byte left, a two-byte character
        // ends the insert.
        if (used + n > maxBytes) break;
        for (int k = 0; k < n; ++k) buffer[used++] = bytes[i + k];
        i += n;
    }
    buffer[used] = 0;
}

void EditControl::backspace() {
    if (!isAlive || used == 0) return;
    int last = 0;
    // Walks from the start because a trail byte can also have its high bit set, so looking
    // backwards cannot tell where a character begins.
    for (int i = 0; i < used; i += gameCharLength(buffer, i, used)) last = i;
    used = last;
    buffer[used] = 0;
}
