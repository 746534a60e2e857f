#pragma once

#include "engine/Vector3.h"

// Where the segment a..b (d its unit direction) enters the sphere of radius r around c: 1
// with the entry point and its distance from a along d, or 0 when the centre is not ahead
// of a, lies beyond b with b outside the sphere, or the line passes the sphere.
int getSphereHitBy(const Vector3& a, const Vector3& b, const Vector3& d, const Vector3& c, float r, Vector3& outPoint,
                   float& outDistance);
