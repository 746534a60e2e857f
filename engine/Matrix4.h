#pragma once

#include "engine/Vector3.h"

// 16 floats in the drawing interface's column order: element = column x 4 + row; the
// translation is in elements 12, 13 and 14.
struct Matrix4 {
    float m[16];

    static const Matrix4 identity;

    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }
    float* data() { return m; }
    const float* data() const { return m; }
};

constexpr Matrix4 Matrix4::identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// A 3x3 minor: element = column x 3 + row.
struct Matrix3 {
    float m[9];
};

// out = a x b (b multiplied onto a, as the drawing interface does). out must not be a or b.
Matrix4& multiplyMatrixBy(Matrix4& out, const Matrix4& a, const Matrix4& b);
void copyMatrixBy(Matrix4& dst, const Matrix4& src);
void transposeMatrixBy(Matrix4& dst, const Matrix4& src);
// The 3x3 matrix left when the column and the row are removed.
void getMinorMatrixBy(const Matrix4& m, Matrix3& out, int column, int row);
float getMatrixDeterminantBy(const Matrix4& m);
// Adjugate over determinant; 0 (out untouched) when |determinant| < 1e-8, else 1.
int invertMatrixBy(Matrix4& out, const Matrix4& m);

// The drawing interface's translate and rotate, applied in software: m = m x translation,
// m = m x rotation (degrees about a direction, which is not normalised).
void translateMatrixBy(Matrix4& m, float x, float y, float z);
void rotateMatrixBy(Matrix4& m, float degrees, float x, float y, float z);

// m x (p, 1) and m x (d, 0).
Vector3 transformPointBy(const Matrix4& m, const Vector3& p);
Vector3 transformDirectionBy(const Matrix4& m, const Vector3& d);
