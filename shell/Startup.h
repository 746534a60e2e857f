#pragma once
#include <string>

// Start-up of the window and the game, and their shut-down.
extern char dataFolder[261];
extern char mapInfoFolder[261];
extern char stageFolder[261];
// What the game draws on: always the 640 x 480 target.
extern int screenWidth;
extern int screenHeight;
// The window's size, chosen by the video mode (the target is shown scaled in it).
extern int windowWidth;
extern int windowHeight;
extern int desktopWidth;
extern int desktopHeight;
extern int desktopBits;
extern int simpleMenu;
extern int inputCreated;
extern float virtualScaleX;
extern float virtualScaleY;
extern int screenCentreX;
extern int screenCentreY;
extern int interfaceVolume;

// Size of a video mode number; false (size untouched) for numbers outside the table.
bool videoModeSize(int mode, int& width, int& height);

// The game folder: the working folder when it holds the game's data folder, else the folder of
// the program when that holds it (started from elsewhere, as an installed shortcut never was);
// else the working folder, where the first missing file is reported.
std::string chooseGameFolder(const std::string& workingFolder, const std::string& programPath);
// Makes the chosen folder the working folder; false when it cannot be entered.
bool enterGameFolder();

int initWindow();
void initFolders();
void applyVideoMode();
// A video mode of this size is shown on the whole desktop (else in a window of its size).
bool videoModeFillsDesktop(int width, int height, int desktopWidth, int desktopHeight);
// flags 4: the game's full-screen mode; 0: back to the desktop. 0 on success, else a
// display-change failure code (-1 failed, ...).
int changeDisplayMode(int width, int height, int flags, int bits);
void reportDisplayChange(int result);
void setDefaultDrawState(int width, int height);
void setMenuViewport(int width, int height);
int initGame();
void shutdownGame();
