#pragma once

// The white fade over a screen whose game is starting; the screens set the alpha to 0 when
// the fade begins.
extern float startFadeAlpha;

// One frame: the alpha grows by 0.015 x frameFactor and the whole screen is filled white at
// min(alpha, 1), in 2D.
void drawStartFade();
