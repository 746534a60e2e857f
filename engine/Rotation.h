#pragma once

struct Matrix4;
struct Quaternion;

// An angle in radians about a direction (expected of unit length; nothing normalises it).
struct Rotation {
    float angle;
    float x;
    float y;
    float z;

    void setQuaternionBy(const Quaternion& q);
    void setMatrixBy(const Matrix4& m);
};

Matrix4& rotationToMatrixBy(Matrix4& out, const Rotation& r);
// The rotation of rotationToMatrixBy(a) x rotationToMatrixBy(b).
void composeRotationBy(Rotation& out, const Rotation& a, const Rotation& b);
