#pragma once

// Angles are tenths of a degree: 3600 a turn.

// Table index of an integer angle: every angle, negative ones too, lands in 0..3599.
inline int angleIndex(int angle) { return ((angle % 3600) + 3600) % 3600; }

// The angle brought into [0, 3600).
float normalizeAngle(float angle);
// The signed shortest turn from a to b, in -1800..1800.
float getAngleDifferenceBy(float a, float b);
// From a (t = 0) to b (t = 1) the shorter way round, in [0, 3600).
float interpolateAngleBy(float a, float b, float t);
