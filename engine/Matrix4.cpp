#include "engine/Matrix4.h"

#include <cmath>

#include "engine/Rotation.h"

namespace {
double det3(const Matrix3& n) {
    const float* N = n.m;
    return double(N[0]) * (double(N[4]) * N[8] - double(N[5]) * N[7]) -
           double(N[3]) * (double(N[1]) * N[8] - double(N[2]) * N[7]) +
           double(N[6]) * (double(N[1]) * N[5] - double(N[2]) * N[4]);
}

double minorDeterminant(const Matrix4& m, int column, int row) {
    Matrix3 minor;
    getMinorMatrixBy(m, minor, column, row);
    return det3(minor);
}

double determinant(const Matrix4& m) {
    double d = 0.0;
    for (int i = 0; i < 4; ++i) {
        double term = double(m[i]) * minorDeterminant(m, 0, i);
        d += (i % 2 == 0) ? term : -term;
    }
    return d;
}
}  // namespace

Matrix4& multiplyMatrixBy(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a[k * 4 + r]) * b[c * 4 + k];
            out[c * 4 + r] = static_cast<float>(sum);
        }
    }
    return out;
}

void copyMatrixBy(Matrix4& dst, const Matrix4& src) { dst = src; }

void transposeMatrixBy(Matrix4& dst, const Matrix4& src) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) dst[c * 4 + r] = src[r * 4 + c];
}

void getMinorMatrixBy(const Matrix4& m, Matrix3& out, int column, int row) {
    int k = 0;
    for (int c = 0; c < 4; ++c) {
        if (c == column) continue;
        for (int r = 0; r < 4; ++r) {
            if (r == row) continue;
            out.m[k++] = m[c * 4 + r];
        }
    }
}

float getMatrixDeterminantBy(const Matrix4& m) { return static_cast<float>(determinant(m)); }

int invertMatrixBy(Matrix4& out, const Matrix4& m) {
    double d = determinant(m);
    // The negated test also refuses a NaN determinant.
    if (!(std::fabs(d) >= 1e-8)) return 0;
    Matrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double cofactor = minorDeterminant(m, i, j);
            if ((i + j) % 2 != 0) cofactor = -cofactor;
            result[j * 4 + i] = static_cast<float>(cofactor / d);
        }
    }
    out = result;
    return 1;
}

Vector3 transformPointBy(const Matrix4& m, const Vector3& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 transformDirectionBy(const Matrix4& m, const Vector3& d) {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

void translateMatrixBy(Matrix4& m, float x, float y, float z) {
    for (int i = 0; i < 3; ++i) m[12 + i] += x * m[i] + y * m[4 + i] + z * m[8 + i];
}

void rotateMatrixBy(Matrix4& m, float degrees, float x, float y, float z) {
    Matrix4 rotation, result;
    rotationToMatrixBy(rotation, {degrees * 0.017453292f, x, y, z});
    multiplyMatrixBy(result, m, rotation);
    m = result;
}
