#pragma once
#include "engine/RealColor.h"
#include "hangar/KeyBindingEdit.h"
#include "shell/InterfaceKit.h"
#include "shell/SettingsRecords.h"

// The options screen (state 600): a cylinder menu of four items (sound, video, controls,
// back) and three panel pages. Opening a page flies the menu camera sideways to the page's
// view and opens its panel; each page edits a working copy of one settings record and ends
// with apply (the record is updated and qorv.cfg written) or cancel (the copy is dropped).
// The page state is the cylinders' optionsPageState, which the backdrop fades by.

enum OptionsPage {
    PAGE_SOUND = 0,
    PAGE_VIDEO = 1,
    PAGE_CONTROLS = 2,
    PAGE_MENU = 666,
};

enum OptionsPageState {
    OPTIONS_CLOSING = 0,  // the camera flies back to the menu
    OPTIONS_OPENING = 1,  // the camera flies to the page
    OPTIONS_IDLE = 2,
};

// Which slider arrow was pressed last (0 left, 1 right, -1 none); drawn pressed while the
// timer (frame units) runs.
struct ArrowFlash {
    int arrow = -1;
    float timer = 0.0f;
};

inline constexpr int kOptionLabelSize = 50;

struct OptionsScreenState {
    int page = PAGE_MENU;
    float presetEye[3][3]{};
    float presetTarget[3][3]{};
    float returnEye[3]{};
    float returnTarget[3]{};
    SoundSettings soundWork{};
    VideoSettings videoWork{};
    VideoSettings videoBefore{};  // the record as the video page found it
    ControlsWork controlsWork{};
    ArrowFlash flash;
    int controlsColumn = 0;
    int controlsRow = -1;
    int awaitingKey = 0;
    int previewedCrosshair = -1;
    int crosshairTexture = -1;
    char depthLabels[2][kOptionLabelSize]{};
    char detailLabels[2][kOptionLabelSize]{};
    char switchLabels[2][kOptionLabelSize]{};  // off, on
    RealColor highlight{0, 1, 1, 1};
    RealColor dim{0, 0.6f, 0.6f, 1};
};
extern OptionsScreenState optionsScreen;

inline constexpr int kOptionsMenuDepth = -1650;
inline constexpr float kArrowFlashTime = 5.0f;
inline constexpr int kVideoModes = 8;
extern const char* const videoModeLabels[kVideoModes];

// The handlers of state 600.
void optionsScreenEnter();
void optionsScreenFrame();
void optionsScreenKeys();
void optionsScreenMouse();

void openSoundPage();
void openVideoPage();
void openControlsPage();
void closeOptionsPage();  // without applying
void leaveOptionsScreen();
void applySoundPage();
void applyVideoPage();
void applyControlsPage();
void moveOptionsCamera();

// Hit tests: the first area holding the point, edges included, or -1.
// Sound: 0 left arrow, 1 right arrow, 2 bar, 3-4 nothing, 5 music, 6 3D sound, 7 stereo
// reverse, 8 apply, 9 cancel.
int soundPageAreaAt(int x, int y);
// Video: rows 0-6, 7 apply, 8 cancel.
int videoPageAreaAt(int x, int y);
// Controls: tabs 0-3, 4 apply, 5 cancel, 6 defaults, 7-17 rows 0-10.
int controlsPageAreaAt(int x, int y);
inline constexpr int kControlsFirstRowArea = 7;
// The sensitivity slider: 0 left arrow, 1 right arrow, 2 bar.
int sensitivitySliderAreaAt(int x, int y);

// The effect volume a click on the sound bar gives, and the sensitivity the controls bar does.
int soundBarVolumeAt(int x);
int sensitivityBarValueAt(int x);

void soundPageMouse();
void soundPageKeys();
void videoPageMouse();
void videoPageKeys();
void controlsPageMouse();
void controlsPageKeys();

// The controls page's row under a cursor, by the column's rules (-1 where a row cannot be
// selected); the keyboard moves over the same rows.
int selectableControlsRow(int column, int row);
void selectControlsRowAt(int x, int y);
void assignKey(int code);
void sensitivitySlider();

void drawSoundPage();
void drawVideoPage();
void drawControlsPage();

// Page rectangles the panel opening animates.
inline constexpr Rect kSoundPanel{50, 60, 590, 420};
inline constexpr Rect kVideoPanel{100, 30, 540, 450};
inline constexpr Rect kControlsPanel{40, 30, 590, 440};
