#pragma once

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"

namespace engine {

// A 3D point or direction in metres unless stated; the world is left-handed with +Y up and
// +Z forward (away from the camera), so Cross(Right, Up) == Forward.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Below this length a vector has no usable direction.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // A point of the X-Y plane at z = 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    // Drops z.
    constexpr explicit operator Vector2() const { return {x, y}; }
    constexpr Vector2 XY() const { return {x, y}; }

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }

    // Component 0 is x, 1 is y, 2 is z; any other index is a programmer error and reads x.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3 && "Vector3 index out of range");
        return i == 1 ? y : (i == 2 ? z : x);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3 && "Vector3 index out of range");
        return i == 1 ? y : (i == 2 ? z : x);
    }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector of the same direction; zero when the length is below kNormalizeEpsilon.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > kNormalizeEpsilon ? Vector3(x / m, y / m, z / m) : Zero();
    }

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Exact comparison; use Distance with a tolerance for computed values.
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).Magnitude();
    }
    // t is clamped to [0, 1].
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Moves current towards target by at most maxDistanceDelta without passing it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
        const float sqr = d.SqrMagnitude();
        if (sqr == 0.0f ||
            (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
            return target;
        }
        const float s = maxDistanceDelta / std::sqrt(sqr);
        return {current.x + d.x * s, current.y + d.y * s, current.z + d.z * s};
    }
    // Component-wise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // v shortened to maxLength when longer; otherwise v.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        if (sqr <= maxLength * maxLength) return v;
        const float s = maxLength / std::sqrt(sqr);
        return {v.x * s, v.y * s, v.z * s};
    }
    // Unsigned angle between the directions in degrees, in [0, 180]; 0 when either is zero.
    static float Angle(Vector3 from, Vector3 to) {
        return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Angle in degrees in [-180, 180], positive when turning from towards to is a positive
    // rotation about axis (Quaternion::AngleAxis(angle, axis) * from points along to).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        const float angle = Angle(from, to);
        return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
    }
    // The part of v along onNormal (any length); zero when onNormal is zero.
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sqr = onNormal.SqrMagnitude();
        if (sqr < Mathf::Epsilon) return Zero();
        const float s = Dot(v, onNormal) / sqr;
        return {onNormal.x * s, onNormal.y * s, onNormal.z * s};
    }
    // v without its part along planeNormal (any length).
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        const Vector3 along = Project(v, planeNormal);
        return {v.x - along.x, v.y - along.y, v.z - along.z};
    }
    // Mirrors direction off the plane with the given unit normal.
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 unitNormal) {
        const float s = -2.0f * Dot(unitNormal, direction);
        return {direction.x + unitNormal.x * s, direction.y + unitNormal.y * s,
                direction.z + unitNormal.z * s};
    }
    // Turns a towards b along the great circle and blends their lengths linearly; t is
    // clamped to [0, 1]. Opposite directions turn about an arbitrary perpendicular axis.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);

    // Vector form of Mathf::SmoothDamp: eases current towards target in about smoothTime
    // seconds, no faster than maxSpeed, never past the target; currentVelocity is the caller's
    // state between calls. A deltaTime of 0 or less leaves everything as it is.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    // Some unit vector perpendicular to the unit vector v.
    static Vector3 AnyPerpendicular(Vector3 v) {
        // Crossing with the axis least aligned with v keeps the result well away from zero.
        const Vector3 other = Mathf::Abs(v.x) < 0.57f ? Right() : Up();
        return Cross(v, other).Normalized();
    }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(Vector3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, Vector3 v) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator/(Vector3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}

inline Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float lengthA = a.Magnitude();
    const float lengthB = b.Magnitude();
    if (lengthA < kNormalizeEpsilon || lengthB < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / lengthA;
    const Vector3 dirB = b / lengthB;
    const float cosine = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    Vector3 across = dirB - dirA * cosine;
    float sine = across.Magnitude();
    if (sine < 1e-6f) {
        if (cosine > 0.0f) return LerpUnclamped(a, b, t);
        across = AnyPerpendicular(dirA);
        sine = 0.0f;
    } else {
        across = across / sine;
    }
    const float angle = std::atan2(sine, cosine) * t;
    const Vector3 dir = dirA * std::cos(angle) + across * std::sin(angle);
    return dir * (lengthA + (lengthB - lengthA) * t);
}

inline Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Same stable rational approximation of exp(-x) as the scalar version.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 change =
        ClampMagnitude(current - target, Mathf::Max(0.0f, maxSpeed) * smoothTime);
    const Vector3 reachable = current - change;
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = reachable + (change + temp) * decay;
    if (Dot(target - current, output - target) > 0.0f) {
        // Landing past the target would make the spring swing back; stop on it instead.
        output = target;
        currentVelocity = Zero();
    }
    return output;
}

}  // namespace engine
