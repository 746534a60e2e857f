#pragma once
#include "shell/InterfaceKit.h"

// A button of the interface button sheet with its label centred over it, as the selection
// screens draw them: the sheet tinted, lit or plain, then the label in its colour with the
// medium font at textY.
struct LabelColour {
    float r, g, b, a;
};
void drawLabelButton(const Rect& r, bool lit, const LabelColour& sheet, const LabelColour& text, int textY,
                     const char* label);
