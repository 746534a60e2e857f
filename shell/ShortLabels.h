#pragma once

// Short labels of the lobby screens, copied from textTable at start-up.
inline constexpr int kShortLabelSize = 20;
inline constexpr int kGameTypeLabelCount = 15;
extern char lobbyShortLabels[3][kShortLabelSize];  // text lines 441, 442, 443
extern char offLabels[2][kShortLabelSize];         // text line 444, twice
extern char onLabels[2][kShortLabelSize];          // text line 445, twice
extern char gameTypeLabels[kGameTypeLabelCount][kShortLabelSize];  // text line 456 + GameType

// Copies the labels from textTable, each cut to 19 bytes and terminated.
void copyShortLabels();
