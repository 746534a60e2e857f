#pragma once
#include <cstddef>

#include "screens/OnlineLobby.h"

// The pieces the online lobby's pages are drawn from, in the 2D projection.
namespace lobbydraw {

const char* line(int n);
bool hovered(const Rect& r);
void begin2D();
// The panel picture stretched over the panel (upside down for the character page).
void panelPicture(const Rect& p, bool flipped = false);
void colourA();
void colourB();
void shape(float r, float g, float b, float a);
// A page title in colour A, medium size.
void pageTitle(int x, int y, int textLine);
// A button of the sheet: lit at alpha 1 with its label in colour A, else 0.4 and colour B.
void button(const Rect& r, bool lit, int label, bool wide = false);
// One asterisk per character of a field of the given width.
const char* stars(const char* text, size_t size);
// A field's text, cut to its width.
const char* fieldText(const char* text, size_t size);
// Filled (0.2, 0.2, 0.7, 0.7), two lines in yellow centred between textLeft and textRight.
void waitingBox(int x1, int y1, int x2, int y2, int firstLine, int secondLine, int textLeft, int textRight,
                int firstY, int secondY);
// x so that the text ends at right, 8 pixels a character.
int rightAligned(int right, const char* text);
// A text entry of the field is open: the shell draws the entry there instead.
bool entryOpen(int editingFlag);

}  // namespace lobbydraw
