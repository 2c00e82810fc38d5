#pragma once

#include <cmath>
#include <limits>

namespace engine {

// Scalar maths shared by the engine and the game; angles are degrees unless a name says radians.
class Mathf {
public:
    Mathf() = delete;

    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // Smallest positive normal float: a "next to nothing" that is still safe to divide by.
    static constexpr float Epsilon = std::numeric_limits<float>::min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // Limits value to [lo, hi]; gives lo when lo > hi.
    static constexpr float Clamp(float value, float lo, float hi) {
        const float upper = value > hi ? hi : value;
        return upper < lo ? lo : upper;
    }
    // Limits value to [lo, hi]; gives lo when lo > hi.
    static constexpr int Clamp(int value, int lo, int hi) {
        const int upper = value > hi ? hi : value;
        return upper < lo ? lo : upper;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // a at t = 0, b at t = 1; t is clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Steps current towards target by at most maxDelta without passing it; a negative maxDelta
    // moves away.
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        const float delta = target - current;
        if (Abs(delta) <= maxDelta) return target;
        return current + Sign(delta) * maxDelta;
    }
    // MoveTowards for angles in degrees along the short way round: target itself once within
    // maxDelta, before that a value continuing from current (not wrapped into 0..360).
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // Lerp for angles in degrees along the short way round; t is clamped to [0, 1].
    static float LerpAngle(float a, float b, float t);
    // Wraps t into [0, length); length must be positive (0 otherwise).
    static float Repeat(float t, float length);
    // Bounces t between 0 and length; length must be positive (0 otherwise).
    static float PingPong(float t, float length);
    // Hermite ease between from and to; t is clamped to [0, 1].
    static float SmoothStep(float from, float to, float t);

    // Eases current towards target like a critically damped spring that settles in about
    // smoothTime seconds (at least 0.0001), moving no faster than maxSpeed units per second and
    // never past the target. currentVelocity is the caller's state between calls (units per
    // second). A deltaTime of 0 or less leaves current and currentVelocity as they are.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // SmoothDamp for angles in degrees: goes the short way round; the result is not wrapped.
    static float SmoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime);

    // True when a and b differ by less than a millionth of the larger, or by next to nothing.
    static bool Approximately(float a, float b);

    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    // Nearest integer; halves go to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
    static float Round(float f);
    // Round, then saturated to the int range (NaN gives 0).
    static int RoundToInt(float f);
    // Saturated to the int range (NaN gives 0).
    static int FloorToInt(float f);
    // Saturated to the int range (NaN gives 0).
    static int CeilToInt(float f);
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }

    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    // The int minimum, which has no positive counterpart, gives the int maximum.
    static constexpr int Abs(int v) {
        if (v == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
        return v < 0 ? -v : v;
    }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }

    static float Sqrt(float f) { return std::sqrt(f); }
    // Trigonometry takes and returns radians.
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    // Natural logarithm.
    static float Log(float f) { return std::log(f); }
    static float Log10(float f) { return std::log10(f); }

    static constexpr bool IsPowerOfTwo(int value) {
        return value > 0 && (value & (value - 1)) == 0;
    }
    // Nearest power of two; a tie goes to the larger; 1 for values below 2, at most 2^30.
    static int ClosestPowerOfTwo(int value);
    // Smallest power of two not below value; 1 for values below 2, at most 2^30.
    static int NextPowerOfTwo(int value);

    // Smooth deterministic 2D gradient noise in [0, 1]: 0.5 at every integer lattice point,
    // repeating every 256 units. A non-finite coordinate gives 0.5.
    static float PerlinNoise(float x, float y);
};

}  // namespace engine
