#pragma once

// The Paint tab: two colours a part, each as hue, saturation and value, set with six sliders.

inline constexpr int kPaintSliders = 6;

struct PaintState {
    int dirty = 0;           // a slider changed the working paint
    int recolourAll = 0;     // the next part rebuild recolours all five parts
};
extern PaintState paint;

// The slider position 0-1 of a click at x with the panel's right edge at right.
float sliderPosition(int x, int right);
// The stored value of a slider (0-5: hue 1, saturation 1, value 1, hue 2, ...) at position t.
float paintValueAt(int slider, float t);
// The slider position of a stored value (the knob's place).
float sliderOfValue(int slider, float value);
// The 0-99 number the page shows for a stored value.
int shownPaintNumber(int slider, float value);
void setPaintFromSlider(int slider, int x);
void copyChestPaintToAll();
void spreadAllPaint();
void applyPaintPart();
void applyPaintAfterRebuild();
void drawPaintPage();
