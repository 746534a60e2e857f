/*
 * Each call advances the shared fade alpha before drawing with it; the stored value keeps growing
 * past 1, uncapped.
 */
#include "screens/StartFade.h"

#include "engine/GL.h"
#include "shell/InterfaceKit.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"

float startFadeAlpha = 0.0f;

void drawStartFade() {
    startFadeAlpha += 0.015f * frameFactor;
    setProjection(2);
    qgl::glLoadIdentity();
    setColor(shapeColor, 1, 1, 1, startFadeAlpha < 1.0f ? startFadeAlpha : 1.0f);
    drawRect(0, 0, 640, 480, 1);
}
