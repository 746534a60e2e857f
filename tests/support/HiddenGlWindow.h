#pragma once

// The drawing interface on the real OpenGL device with a hidden window of its own (SDL's
// offscreen driver in tests), cleared to black, in the display window's projection kind
// (0 the 2D projection, 1 the perspective). False when no device can be had.
bool openHiddenGlWindow(int projectionKind);
void closeHiddenGlWindow();
