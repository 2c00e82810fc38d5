#pragma once

#include "engine/core/Vector3.h"

namespace engine {

// A rotation as a unit quaternion (x, y, z vector part, w scalar part). A positive angle turns
// by the right-hand rule of the axis as written (90 about Forward takes Right to Up), and
// a * b applies b first, then a.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Degrees about each axis, applied z first, then x, then y (roll, pitch, yaw): +x pitches
    // Forward down, +y turns Forward to the right.
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Rotation by degrees about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation taking Forward to forward and Up as near to up as possible; identity for a zero
    // forward; when up is parallel to forward, the shortest turn from Forward to forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    // Shortest rotation taking the direction of from to that of to; identity if either is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // The rotation that undoes q; identity for a zero q.
    static Quaternion Inverse(Quaternion q);
    // Spherical interpolation along the shorter arc at constant angular speed; t is clamped
    // to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear blend along the shorter arc: cheaper than Slerp, not constant speed;
    // t is clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegreesDelta, without passing it; a negative
    // maxDegreesDelta turns away.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // Angle of the rotation between a and b in degrees, in [0, 180].
    static float Angle(Quaternion a, Quaternion b);
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // True when a and b turn within maxDegrees of each other (q and -q are the same rotation).
    static bool Approximately(Quaternion a, Quaternion b, float maxDegrees = 1e-3f) {
        return Angle(a, b) <= maxDegrees;
    }

    // Euler angles (degrees, each in [0, 360)) that Euler() turns back into this rotation; x
    // comes out in [0, 90] or [270, 360). Looking straight up or down, z is 0 and y takes the
    // whole turn about the vertical.
    Vector3 EulerAngles() const;
    // Unit quaternion of the same rotation; identity when the length is below 1e-5.
    Quaternion Normalized() const;
    // Angle in degrees in [0, 360] and unit axis; the identity gives 0 about Right.
    void ToAngleAxis(float& degrees, Vector3& axis) const;

    // Composition: (a * b) * v == a * (b * v).
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotates v; the quaternion is taken to be of unit length.
    constexpr Vector3 operator*(Vector3 v) const {
        // v + w t + q x t with t = 2 (q x v): the expanded sandwich product q v q*.
        const Vector3 q(x, y, z);
        const Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }

    // Exact comparison of the four components; see Approximately for rotations.
    constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
