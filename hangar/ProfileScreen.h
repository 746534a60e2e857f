#pragma once

// The pilot profile screen, the first screen after the title: pick a pilot, create one (a
// name, then a character), delete one, or quit. Starting a pilot loads its profile, names the
// player after it and goes on to the main menu. The list position lives in the profile store.

enum ProfileDialogState {
    PROFILE_LIST = 1,
    PROFILE_NAME = 2,
    PROFILE_DELETE = 3,
    PROFILE_LOAD = 4,
    PROFILE_QUIT = 5,
    PROFILE_CHARACTER = 6,
};

inline constexpr int kPilotRows = 13;
inline constexpr int kCharacterCount = 9;
inline constexpr int kPilotNameLength = 16;  // characters a typed name may have

// The nine bonus bars of the pilot info: each shown value eases toward its target.
struct CharacterBars {
    float target[kCharacterCount];
    float shown[kCharacterCount];
    int refresh;  // the targets are set again from the character in the next frame
    float pulse;  // the chosen picture's glow, 2 to 38
    int pulseDirection;
    int growStep;  // pixels the chosen picture grows by, 0 to 8
    float growTimer;
};

struct ProfileScreenState {
    int dialog = PROFILE_LIST;
    int noPilot = 0;  // the list was empty on entry: the name dialog opens by itself
    int loadFlag = 0;
    int quitting = 0;
    int doubleClickArmed = 0;
    float doubleClickTimer = 0.0f;
    int nameTaken = 0;  // the name-taken notice is up
    int nameAfterNotice = 0;  // the list was empty: the name dialog opens once the notice is closed
    int chosenCharacter = 0;
    CharacterBars bars{};
    int confirmFocus = 0;  // 0 the confirm button, 1 cancel
    int glideOn = 0;
    int glideX = 0, glideY = 0;
    float glideTime = 0.0f;
};
extern ProfileScreenState profileScreen;

// The four handlers of the screen.
void profileScreenEnter();
// The notice of a profile file the start-up scan could not list, naming it; shown once.
void reportDamagedProfile();
void profileScreenFrame();
void profileScreenMouse();
void profileScreenKeys();

void askPilotName();
void askDeletePilot();
void askQuit();
void addPilot();
void deletePilot();
void beginQuit();
void loadSelectedPilot();

// On editBuffer: trailing blanks are removed in place, then the name is compared with every
// listed one with the letters A to Z folded to a to z. 1 when it is taken.
int isDuplicatePilotName();

// One step along the list, as the arrows and the arrow keys move it.
void movePilotSelection(int direction);  // -1 up, +1 down
void resetCharacterBars();
// The cursor glides to a point over 20 frame units (confirmation dialogs).
void startCursorGlide(int x, int y);
// The character of the selected pilot, -1 without one.
int selectedCharacter();
bool pilotListFull();

// Hit tests: the index of the first area holding the point (edges included), or -1.
int pilotListButtonAt(int x, int y);  // 0-3 buttons, 4 list area, 5 up, 6 down, 7 portrait
int pilotRowAt(int x, int y);         // 0-12
int nameEntryButtonAt(int x, int y);  // 0 accept, 1 cancel
int deleteConfirmButtonAt(int x, int y);
int quitConfirmButtonAt(int x, int y);
int characterButtonAt(int x, int y);  // 0-8 pictures, 9 accept, 10 cancel

// Drawing (ProfileScreenDraw.cpp).
void drawPilotListPanel();
void drawNameDialog();
void drawNameTakenNotice();
void drawConfirmDialog(int questionLine);
void drawCharacterDialog();
// The area each dialog's opening animation covers.
void drawDialogOpening();
void setBarTargets(int character);
