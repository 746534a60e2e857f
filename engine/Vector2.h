#pragma once

// A point in a plane (screen-plane offsets).
struct Vector2 {
    float x;
    float y;

    void setBy(float newX, float newY) {
        x = newX;
        y = newY;
    }
    // Turns from +x toward -y by the angle in tenths of a degree (table sine and cosine).
    void rotateBy(int angle);
};
