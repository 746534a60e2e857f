#pragma once
#include "shell/InterfaceKit.h"

// The skirmish stage select (screen 500): one stage at a time, from the first up to the
// pilot's progress, with its map preview, rules and the characters that take part; the chosen
// stage starts as a single-player game. Stage n is played on map n with skirmish row n.

inline constexpr int kLastSkirmishStage = 14;
inline constexpr int kAllStagesOpen = 16;
inline constexpr int kSkirmishListMax = 8;

enum StageSelectButton { STAGE_SELECT, STAGE_BACK, STAGE_PREVIOUS, STAGE_NEXT };

struct StageSelectState {
    int shownStage = 0;
    int phase = 2;  // 1 the camera flies in, 2 active, 0 the camera flies out
    int newStageNotice = 0;
    int rememberedProgress = 0;  // the progress the pilot had when the note was last shown
    int ended = 0;               // -1 once the screen has handed over to the main menu
    int reloadPreview = 1;
    int tunnelDrawn = 0;
    int previewTexture = -1;
    Rect panel{40, 10, 600, 460};
    Rect buttons[4]{};
};
extern StageSelectState stageSelect;

// The profile store hands over the loaded pilot's progress: no note is due for it.
void setRememberedSkirmishProgress(int progress);

// The pilot's progress, and the last stage that can be shown (within the stage, skirmish and
// map tables).
int skirmishProgressNow();
int lastShownStage();

void stageSelectScreenEnter();
void stageSelectScreenFrame();
void stageSelectScreenMouse();
void stageSelectScreenKeys();
void stageSelectScreenLeave();
void selectStageBy(int stage);
void chooseStage();
int stageSelectButtonAt(int x, int y);  // 0-3 or -1

// "1ST ", "2ND ", "3RD ", "4TH " ... for stage 0, 1, 2, 3 ...
const char* stageOrdinal(int stage);
// The skirmish row value of the shown stage as the page reads it: list counts 0 to 8.
int skirmishListCount(int stage, bool red);
int skirmishCharacter(int stage, bool red, int i);

void drawStageSelectPanel();
void drawNewStageNotice();
