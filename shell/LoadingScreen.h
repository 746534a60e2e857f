#pragma once

// The first screen: the loading picture with a growing three-colour bar while the interface
// textures and tables are made ready, all inside one menu frame, then the title.
inline constexpr int loadingBarColumnsPerStep = 16;
inline constexpr int loadingStepCount = 38;
extern int loadingBarStep;

struct LoadingBarColor {
    float red, green, blue;
};
// Red to blue over columns 0-199, blue to green over 200-399, green to yellow from 400 on.
LoadingBarColor loadingBarColorOf(int column);

// Clear, then the loading picture over (160, 60)-(480, 316) of the virtual screen.
void drawLoadingPicture();
// The picture and the bar of loadingBarStep steps, presented.
void drawLoadingBar();
// One more step of the bar, shown at once.
void advanceLoadingBar();

void loadInterfaceTextures();
void loadInterfaceTables();
void runLoadingScreen();
