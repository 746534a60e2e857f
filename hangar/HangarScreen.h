#pragma once
#include <cstddef>

#include "shell/InterfaceKit.h"

// The hangar (screen state 700): three tabs (Parts, Equipment, Paint) over a turning preview of
// the local mech, entered from the main menu, the arena lobby, the online lobby or a
// game-connect start, and left with or without committing the working selection.

inline constexpr int kHangarOriginMainMenu = 1;
inline constexpr int kHangarOriginArenaLobby = 2;
inline constexpr int kHangarOriginOnlineLobby = 3;

enum HangarTab { HANGAR_TAB_NONE = 0, HANGAR_TAB_PARTS = 1, HANGAR_TAB_EQUIPMENT = 2, HANGAR_TAB_PAINT = 3 };
enum HangarPhase { HANGAR_FLYING_OUT = 0, HANGAR_FLYING_IN = 1, HANGAR_ACTIVE = 2 };
inline constexpr int kSummaryCategory = 5;  // the Parts tab's summary, the Paint tab's "all"

inline constexpr int kPartsTabButtons = 17, kEquipmentTabButtons = 15, kPaintTabButtons = 18;

// One record of the spinning background squares.
struct HangarSquare {
    float corners[4][3];
    float position[3];
    float angle;  // degrees
    float speed;  // degrees per frame unit
};
inline constexpr int kHangarSquares = 6;

struct HangarState {
    int origin = 0;  // 0 none, or one of kHangarOrigin...
    int phase = HANGAR_ACTIVE;
    int tab = HANGAR_TAB_NONE;
    int partsCategory = kSummaryCategory;
    int paintPart = kSummaryCategory;
    int panelsHidden = 0;
    int autoRotate = 1;
    Rect panel{10, 10, 630, 470};
    Rect partsButtons[kPartsTabButtons]{};
    Rect equipmentButtons[kEquipmentTabButtons]{};
    Rect paintButtons[kPaintTabButtons]{};
    float homeEye[3]{}, homeTarget[3]{};
    float restEye[3]{}, restTarget[3]{};
    int leaving = 0;
    int tunnelDrawn = 0;
    int previewStarted = 0;
    int previewReady = 0;
    int noticeShown = 0;
    int rebuildPart = 0;
    float previewAngle = 0.0f;  // tenths of a degree, 0 to 3600
    HangarSquare squares[kHangarSquares]{};
};
extern HangarState hangar;

// What the online lobby gives the hangar, filled by it as it is installed; an empty entry is
// skipped.
struct HangarLobbyLinks {
    void (*loadLadderLoadout)() = nullptr;  // the logged-in account's loadout into the saved selection
    void (*resumeOnlineLobby)() = nullptr;  // the online lobby's return from the hangar
};
extern HangarLobbyLinks hangarLobbyLinks;

inline constexpr const char* kHangarMusicTrack = "Music/hangar.mp3";

// Flow (HangarScreen.cpp).
void hangarScreenEnter();
void hangarScreenFrame();
void leaveHangar(int commit);
void openPartsTab();
void openPaintTab();
// The caller's entry: the select sound (unless told not to), the origin, the entry.
void enterHangarFrom(int origin, bool withSound);

// Camera and background (HangarCamera.cpp). The factor a flight eases by; frame factors above
// 10 count as 1.
float hangarFlightFactor(float frameFactor);
void flyHangarCamera();
void followCategoryCamera();
void restoreHangarHomeCamera();
void initHangarBackground();
void drawHangarBackground();
// The goal height and depth of the category view (Parts category, Paint part or the summary).
void categoryEyeGoal(int tab, int partsCategory, int paintPart, float& y, float& z);

// Input and layout (HangarInput.cpp).
void layoutPartsTab();
void layoutEquipmentTab();
void layoutPaintTab();
int partsTabButtonAt(int x, int y);
int equipmentTabButtonAt(int x, int y);
int paintTabButtonAt(int x, int y);
void hangarScreenKeys();
void hangarScreenMouse();
// Left Ctrl and Alt held while M goes down.
bool panelChordPressed();

// Drawing shared by the pages (HangarDraw.cpp).
// The flat projection with an identity model view and texturing off.
void beginHangar2D();
void drawHangarTabBar();
void drawLabel(int x, int y, const char* text);
void drawLabelRight(int x, int y, const char* text);
const char* hangarText(int line);
void drawRotateButton();
// Appends text to a zero-terminated buffer of size bytes, cutting what does not fit.
void appendText(char* out, size_t size, const char* text);
