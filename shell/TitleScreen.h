#pragma once

// The title: the title picture over the tunnel until a key or a click lets it break apart,
// which takes 19 frames whatever the frame rate, then the pilot screen.
inline constexpr int titleBreakFrames = 19;

void runTitleScreen();
void titleKeys();
void titleMouse();

// The handler rows of the loading and title screens, and the tunnel's entries of the shell.
void installTitleScreens();
