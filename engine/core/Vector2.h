#pragma once

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

// A 2D point or direction: screen pixels (y up from the bottom edge), interface units or the
// X-Y play plane, as the caller says.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Below this length a vector has no usable direction.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    // Component 0 is x, 1 is y; any other index is a programmer error and reads x.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2 && "Vector2 index out of range");
        return i == 1 ? y : x;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2 && "Vector2 index out of range");
        return i == 1 ? y : x;
    }

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // Unit vector of the same direction; zero when the length is below kNormalizeEpsilon.
    Vector2 Normalized() const {
        const float m = Magnitude();
        return m > kNormalizeEpsilon ? Vector2(x / m, y / m) : Zero();
    }

    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // Exact comparison; use Distance with a tolerance for computed values.
    constexpr bool operator==(const Vector2&) const = default;

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // The z of the 3D cross product: positive when b lies counter-clockwise of a.
    static constexpr float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
    static float Distance(Vector2 a, Vector2 b) {
        return Vector2(a.x - b.x, a.y - b.y).Magnitude();
    }
    // t is clamped to [0, 1].
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Moves current towards target by at most maxDistanceDelta without passing it.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d(target.x - current.x, target.y - current.y);
        const float sqr = d.SqrMagnitude();
        if (sqr == 0.0f ||
            (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
            return target;
        }
        const float s = maxDistanceDelta / std::sqrt(sqr);
        return {current.x + d.x * s, current.y + d.y * s};
    }
    // Component-wise product.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // v shortened to maxLength when longer; otherwise v.
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        if (sqr <= maxLength * maxLength) return v;
        const float s = maxLength / std::sqrt(sqr);
        return {v.x * s, v.y * s};
    }
    // Unsigned angle between the directions in degrees, in [0, 180]; 0 when either is zero.
    static float Angle(Vector2 from, Vector2 to) {
        return std::atan2(Mathf::Abs(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Angle in degrees in [-180, 180], positive when to lies counter-clockwise of from.
    static float SignedAngle(Vector2 from, Vector2 to) {
        return std::atan2(Cross(from, to), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // v turned 90 degrees counter-clockwise (Right becomes Up).
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 v) {
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(Vector2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, Vector2 v) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(Vector2 v, float s) {
    return {v.x / s, v.y / s};
}

}  // namespace engine
