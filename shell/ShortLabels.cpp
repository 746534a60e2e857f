/*
 * Fills fixed-size label arrays from textTable, which must therefore be loaded before
 * copyShortLabels runs.
 */
#include "shell/ShortLabels.h"

#include <cstring>

#include "shell/TextTable.h"

char lobbyShortLabels[3][kShortLabelSize] = {};
char offLabels[2][kShortLabelSize] = {};
char onLabels[2][kShortLabelSize] = {};
char gameTypeLabels[kGameTypeLabelCount][kShortLabelSize] = {};

namespace {
void copyLabel(char* label, int line) {
    std::memset(label, 0, kShortLabelSize);
    // At most 19 bytes are taken, so the last zeroed byte stays as the terminator.
    size_t n = strnlen(textTable[line], kShortLabelSize - 1);
    std::memcpy(label, textTable[line], n);
}
}  // namespace

void copyShortLabels() {
    for (int i = 0; i < 3; ++i) copyLabel(lobbyShortLabels[i], 441 + i);
    for (int i = 0; i < 2; ++i) {
        copyLabel(offLabels[i], 444);
        copyLabel(onLabels[i], 445);
    }
    for (int i = 0; i < kGameTypeLabelCount; ++i) copyLabel(gameTypeLabels[i], 456 + i);
}
