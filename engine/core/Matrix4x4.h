#pragma once

#include <cassert>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

// A 4x4 float matrix acting on column vectors (M * v), stored column-major as OpenGL reads it:
// element (row r, column c) is m[c * 4 + r], so m[12..14] hold a transform's translation.
struct Matrix4x4 {
    float m[16] = {};

    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    // Translation * Rotation * Scale: scales, then rotates, then moves a point.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 offset);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);
    // Perspective projection into OpenGL clip space. View space is left-handed like the world
    // (x right, y up, the camera looks along +Z), the same handedness as OpenGL's normalised
    // device coordinates, so no axis is flipped: a camera's view matrix is simply the inverse
    // of its world transform. View z = zNear maps to NDC z -1, zFar to +1, and clip w is the
    // view z. Needs 0 < fovYDegrees < 180, aspect (width / height) > 0, 0 < zNear != zFar;
    // anything else is a programmer error and gives the identity.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // Orthographic projection into OpenGL clip space, with the same left-handed view space as
    // Perspective: x in [left, right], y in [bottom, top] and view z in [zNear, zFar] map to
    // [-1, 1]. Equal bounds are a programmer error and give the identity.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);

    // Rows and columns are 0..3; any other index is a programmer error and reads element (0, 0).
    float& operator()(int row, int col) { return m[Index(row, col)]; }
    float operator()(int row, int col) const { return m[Index(row, col)]; }

    Vector4 GetColumn(int col) const {
        const int c = Index(0, col);
        return {m[c], m[c + 1], m[c + 2], m[c + 3]};
    }
    Vector4 GetRow(int row) const {
        const int r = Index(row, 0);
        return {m[r], m[r + 4], m[r + 8], m[r + 12]};
    }
    void SetColumn(int col, Vector4 v) {
        const int c = Index(0, col);
        m[c] = v.x;
        m[c + 1] = v.y;
        m[c + 2] = v.z;
        m[c + 3] = v.w;
    }
    void SetRow(int row, Vector4 v) {
        const int r = Index(row, 0);
        m[r] = v.x;
        m[r + 4] = v.y;
        m[r + 8] = v.z;
        m[r + 12] = v.w;
    }

    // The translation column.
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // The rotation of the 3x3 part with its scale removed. The basis is made orthonormal
    // around the z and y columns; a mirrored basis comes out as a negative x scale.
    Quaternion Rotation() const;
    // Lengths of the first three columns (always positive; a mirror is not detected).
    Vector3 LossyScale() const;

    // Transforms a point with the full matrix, dividing by the resulting w; a w of 0 (a point
    // on a projection's eye plane) leaves x, y, z undivided.
    Vector3 MultiplyPoint(Vector3 p) const;
    // Transforms a point by an affine matrix (the bottom row is taken as 0 0 0 1).
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Transforms a direction by the 3x3 part (no translation).
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // The general inverse; Zero() when the matrix is singular (determinant 0) or its inverse
    // overflows float.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;

    // Composition: (a * b).MultiplyPoint(p) == a.MultiplyPoint(b.MultiplyPoint(p)).
    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(Vector4 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }

    // Exact comparison of all sixteen elements.
    constexpr bool operator==(const Matrix4x4&) const = default;

private:
    static constexpr int Index(int row, int col) {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4 && "Matrix4x4 index out of range");
        if (row < 0 || row > 3 || col < 0 || col > 3) return 0;
        return col * 4 + row;
    }
};

}  // namespace engine
