/*
 * Holds the pilot screen's coordinates and text line numbers, so that drawing and hit tests share
 * the same rectangles and a moved button is still clicked where it is drawn. Rectangles are given
 * as left, top, right, bottom, and rectHolds decides whether a point is in one. Some values depend
 * on each other and have to be changed together.
 */
#pragma once
#include "shell/InterfaceKit.h"

// Where the pilot screen's panels, buttons and texts lie on the 640 x 480 interface screen.
struct ScreenPoint {
    int x, y;
};

inline constexpr Rect kListPanel{60, 60, 580, 420};
inline constexpr ScreenPoint kListTitle{92, 70};
inline constexpr Rect kListFrame{92, 92, 316, 356};
inline constexpr Rect kInfoFrame{324, 92, 548, 356};
inline constexpr Rect kListArea{92, 95, 272, 354};
// Thirteen rows of 20 from 95 end at 95 + 260 - 1 = 354, the bottom of kListArea.
inline constexpr int kRowTop = 95, kRowHeight = 20, kRowBottomInset = 1, kRowTextX = 100, kRowTextTop = 96;
inline constexpr Rect kUpArrow{284, 140, 308, 188};
inline constexpr Rect kDownArrow{284, 240, 308, 288};
inline constexpr int kListButtonCount = 4;  // new, delete, start, quit
inline constexpr Rect kListButtons[kListButtonCount] = {
    {100, 372, 196, 404}, {214, 372, 310, 404}, {328, 372, 424, 404}, {442, 372, 538, 404}};
inline constexpr Rect kPortrait{480, 96, 544, 160};

inline constexpr Rect kNameDialog{120, 150, 520, 280};
inline constexpr ScreenPoint kNameTitle{140, 166};
inline constexpr Rect kNameBar{140, 198, 500, 230};
inline constexpr ScreenPoint kNameField{156, 206};
inline constexpr Rect kNameButtons[2] = {{280, 240, 376, 272}, {400, 240, 496, 272}};
inline constexpr int kNameTakenTextY = 182;
inline constexpr Rect kNameTakenButton{270, 230, 366, 262};

inline constexpr Rect kConfirmDialog{120, 150, 520, 270};
inline constexpr int kConfirmQuestionY = 166;
// Index 0 confirms and 1 cancels, for both the delete and the quit question.
inline constexpr Rect kConfirmButtons[2] = {{230, 210, 326, 242}, {350, 210, 446, 242}};
// Where the cursor glides to for each button of a confirmation.
inline constexpr ScreenPoint kConfirmFocusPoints[2] = {{276, 224}, {396, 224}};

inline constexpr Rect kCharacterDialog{30, 20, 610, 450};
inline constexpr ScreenPoint kCharacterTitle{62, 36};
inline constexpr int kCharacterRuleY = 60, kCharacterRuleLeft = 46, kCharacterRuleRight = 594;
inline constexpr int kPictureLeft = 62, kPictureTop = 96, kPictureStep = 86, kPictureSize = 84;
inline constexpr Rect kCharacterInfoFrame{334, 84, 584, 364};
inline constexpr Rect kCharacterButtons[2] = {{200, 386, 320, 418}, {360, 386, 480, 418}};

// Text lines.
inline constexpr int kOkLine = 115, kCancelLine = 116, kListTitleLine = 120, kFirstListButtonLine = 121;
inline constexpr int kNameTitleLine = 125, kNameTakenLine = 126, kDeleteQuestionLine = 127, kQuitQuestionLine = 128;
inline constexpr int kCharacterTitleLine = 531, kFirstInfoLabelLine = 532, kInfoLabelCount = 13;
inline constexpr int kCharacterTextBaseLine = 545;

inline bool rectHolds(const Rect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
