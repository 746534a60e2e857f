/*
 * Turns a screen-plane point using table sine and cosine: (1, 0) by 900 becomes (0, -1).
 */
#include "engine/Vector2.h"

#include "engine/MathFunction.h"

void Vector2::rotateBy(int angle) {
    int i = angleIndex(angle);
    float s = sinTable[i];
    float c = cosTable[i];
    float oldX = x;
    float oldY = y;
    x = c * oldX + s * oldY;
    y = c * oldY - s * oldX;
}
