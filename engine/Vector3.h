#pragma once
#include <cmath>

// Positions, directions and normals.
struct Vector3 {
    float x;
    float y;
    float z;

    static const Vector3 zero;
    static const Vector3 unitX;
    static const Vector3 unitY;
    static const Vector3 unitZ;

    void setBy(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    // Divides by the length; a vector shorter than 1e-8 becomes (1, 0, 0). Returns the old length.
    float normalize();
    float length() const;
    // which 0 about z (x toward y), 1 about x (y toward z), 2 about y (z toward x); angle in
    // tenths of a degree; any other axis leaves the vector as it is.
    void rotateBy(int which, int angle);

    Vector3& operator+=(const Vector3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::unitX{1.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::unitY{0.0f, 1.0f, 0.0f};
constexpr Vector3 Vector3::unitZ{0.0f, 0.0f, 1.0f};

inline Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
inline Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
inline Vector3 operator*(Vector3 a, float s) { return a *= s; }
inline Vector3 operator*(float s, Vector3 a) { return a *= s; }
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// No coordinate is NaN or infinite.
inline bool isFiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline float dotProduct(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 crossProduct(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit normal of the triangle a, b, c: (b - a) x (c - a), normalised.
Vector3& getNormalVectorBy(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& c);
