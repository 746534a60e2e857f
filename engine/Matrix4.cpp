#include "engine/Matrix4.h"

#include <cmath>

#include "engine/Rotation.h"

namespace {
// The 2 x 2 determinants that the 3 x 3 minors of a matrix expand into, each formed once: a
// minor's determinant is N[0](N[4] N[8] - N[5] N[7]) - N[3](N[1] N[8] - N[2] N[7]) +
// N[6](N[1] N[5] - N[2] N[4]), whose brackets take two of its columns in its last two rows.
// The same products and sums in the same order as expanding each minor on its own, so the
// results are the same to the last bit.
class MinorDeterminants {
public:
    explicit MinorDeterminants(const Matrix4& m) : m_(m) {
        for (int g = 0; g < 3; ++g) {
            const int s = kRowPairs[g][0], t = kRowPairs[g][1];
            for (int p = 0; p < 4; ++p)
                for (int q = p + 1; q < 4; ++q)
                    pairs_[g][p][q] = double(m[p * 4 + s]) * m[q * 4 + t] - double(m[p * 4 + t]) * m[q * 4 + s];
        }
    }

    // The determinant of the minor without the column and the row.
    double of(int column, int row) const {
        const int* c = kOtherColumns[column];
        const int r = row == 0 ? 1 : 0;  // the minor's first row
        const double(&d)[4][4] = pairs_[kRowPairOf[row]];
        return double(m_[c[0] * 4 + r]) * d[c[1]][c[2]] - double(m_[c[1] * 4 + r]) * d[c[0]][c[2]] +
               double(m_[c[2] * 4 + r]) * d[c[0]][c[1]];
    }

    // Expansion along column 0.
    double determinant() const {
        double d = 0.0;
        for (int i = 0; i < 4; ++i) {
            const double term = double(m_[i]) * of(0, i);
            d += (i % 2 == 0) ? term : -term;
        }
        return d;
    }

private:
    // A minor's last two rows: rows 2 and 3 without row 0 or 1, 1 and 3 without 2, 1 and 2
    // without 3.
    static constexpr int kRowPairs[3][2] = {{2, 3}, {1, 3}, {1, 2}};
    static constexpr int kRowPairOf[4] = {0, 0, 1, 2};
    static constexpr int kOtherColumns[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

    const Matrix4& m_;
    double pairs_[3][4][4];  // [row pair][p][q] for columns p < q
};

bool isFiniteMatrix(const Matrix4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}
}  // namespace

Matrix4& multiplyMatrixBy(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    // A column's four sums side by side, each term added in the order k = 0 to 3.
    for (int c = 0; c < 4; ++c) {
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k) {
            const double factor = b[c * 4 + k];
            for (int r = 0; r < 4; ++r) sum[r] += double(a[k * 4 + r]) * factor;
        }
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = static_cast<float>(sum[r]);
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

float getMatrixDeterminantBy(const Matrix4& m) { return static_cast<float>(MinorDeterminants(m).determinant()); }

int invertMatrixBy(Matrix4& out, const Matrix4& m) {
    const MinorDeterminants minors(m);
    double d = minors.determinant();
    // The negated test also refuses a NaN determinant.
    if (!(std::fabs(d) >= 1e-8)) return 0;
    Matrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double cofactor = minors.of(i, j);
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
    if (!isFiniteMatrix(m)) {
        multiplyMatrixBy(result, m, rotation);
        m = result;
        return;
    }
    // The full product without its terms of the rotation's zeros: a finite value times zero
    // adds a zero, which leaves a sum begun at +0 as it was. Column 3 is m's own, its -0s made
    // +0 as the sum makes them.
    for (int c = 0; c < 3; ++c) {
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < 3; ++k) {
            const double factor = rotation[c * 4 + k];
            for (int r = 0; r < 4; ++r) sum[r] += double(m[k * 4 + r]) * factor;
        }
        for (int r = 0; r < 4; ++r) result[c * 4 + r] = static_cast<float>(sum[r]);
    }
    for (int r = 0; r < 4; ++r) result[12 + r] = m[12 + r] + 0.0f;
    m = result;
}
