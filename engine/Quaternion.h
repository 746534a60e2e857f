#pragma once

struct Matrix4;
struct Rotation;

// Signs chosen so that quaternionToMatrixBy(setRotationBy(r)) is the drawing interface's
// rotation matrix for r: the direction part is stored negated.
struct Quaternion {
    float x;
    float y;
    float z;
    float w;

    void setRotationBy(const Rotation& r);
    void setMatrixBy(const Matrix4& m);
};

Matrix4& quaternionToMatrixBy(Matrix4& out, const Quaternion& q);
