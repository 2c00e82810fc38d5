/*
 * Four-component float arithmetic that treats w exactly like x, y and z, so whether a value is a
 * point or a direction is up to the caller and follows from the sums made with it. Lengths go
 * through SqrMagnitude, and Lerp clamps t before handing over to LerpUnclamped. The compound
 * operators change the vector in place, while the free operators return a new one.
 */
#pragma once

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

// Four floats: a homogeneous point (w 1) or direction (w 0), a matrix row or column, or a
// shader parameter.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Zero by default, so a default-built value is a direction until w is set.
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Drops w.
    constexpr Vector3 XYZ() const { return {x, y, z}; }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Component 0 is x up to 3 for w; any other index is a programmer error and reads x.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4 && "Vector4 index out of range");
        // Chosen by comparison rather than by pointer arithmetic over the members, which keeps it
        // usable in constant expressions.
        return i == 1 ? y : (i == 2 ? z : (i == 3 ? w : x));
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4 && "Vector4 index out of range");
        return i == 1 ? y : (i == 2 ? z : (i == 3 ? w : x));
    }

    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Unit vector of the same direction; zero when the length is below 1e-5.
    Vector4 Normalized() const {
        const float m = Magnitude();
        // w counts towards the length: (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8). A
        // NaN length fails the comparison and gives zero.
        return m > Vector3::kNormalizeEpsilon ? Vector4(x / m, y / m, z / m, w / m) : Zero();
    }

    constexpr Vector4& operator+=(Vector4 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(Vector4 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    // s is a copy, so v /= v.w divides all four by the old w: (8, 4, 2, 2) becomes (4, 2, 1, 1).
    constexpr Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    // Exact comparison.
    constexpr bool operator==(const Vector4&) const = default;

    static constexpr float Dot(Vector4 a, Vector4 b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // t is clamped to [0, 1].
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside [0, 1] extrapolates: from 2 to 6 at 1.5 gives 8, where Lerp stops at 6.
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t};
    }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
// Point minus point leaves w at 0, a direction.
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
// Negates w too, so a point ends up with w -1.
constexpr Vector4 operator-(Vector4 v) {
    return {-v.x, -v.y, -v.z, -v.w};
}
constexpr Vector4 operator*(Vector4 v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator*(float s, Vector4 v) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator/(Vector4 v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}

}  // namespace engine
