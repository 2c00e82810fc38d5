#include "engine/core/Mathf.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {

// Half-to-even rounding in double, where every float and its fraction are exact; it does not
// depend on the floating-point rounding mode of the thread.
double RoundHalfEven(double v) {
    const double lower = std::floor(v);
    const double fraction = v - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// A float-to-int cast out of range is undefined behaviour, so saturate first.
int SaturateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

// A fixed shuffle of 0..255, doubled so that corner hashes need no wrap. Built at compile time
// from a fixed seed so the noise field is the same in every build.
constexpr std::array<std::uint8_t, 512> MakePermutation() {
    std::array<std::uint8_t, 512> p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::uint32_t state = 0x2F6B9D15u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        const auto j = static_cast<std::size_t>(
            (static_cast<std::uint64_t>(state) * static_cast<std::uint64_t>(i + 1)) >> 32);
        const std::uint8_t swap = p[static_cast<std::size_t>(i)];
        p[static_cast<std::size_t>(i)] = p[j];
        p[j] = swap;
    }
    for (std::size_t i = 256; i < 512; ++i)
        p[i] = p[i - 256];
    return p;
}

constexpr std::array<std::uint8_t, 512> kPermutation = MakePermutation();

double Fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double LerpD(double a, double b, double t) {
    return a + t * (b - a);
}

// Eight gradients: the four diagonals and the four axes. With these the raw noise stays
// within [-1, 1].
double Gradient(int hash, double x, double y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

// Lattice cell index in 0..255 and the offset inside the cell, exact for any finite float.
void SplitCoordinate(float coordinate, int& cell, double& offset) {
    const double v = coordinate;
    const double lower = std::floor(v);
    offset = v - lower;
    double wrapped = std::fmod(lower, 256.0);
    if (wrapped < 0.0) wrapped += 256.0;
    cell = static_cast<int>(wrapped) & 255;
}

}  // namespace

float Mathf::Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float r = t - std::floor(t / length) * length;
    // Rounding can land on length itself (t just below a multiple); that is the same place as 0.
    if (r >= length || r < 0.0f) return 0.0f;
    return r;
}

float Mathf::PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float r = Repeat(t, length * 2.0f);
    return length - Abs(r - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::SmoothStep(float from, float to, float t) {
    const float c = Clamp01(t);
    const float h = c * c * (3.0f - 2.0f * c);
    return from + (to - from) * h;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Rational approximation of exp(-x); it stays in (0, 1] for any step, so long frames
    // cannot make the spring unstable.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = Max(0.0f, maxSpeed) * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float reachable = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = reachable + (change + temp) * decay;
    const float approach = target - current;
    if ((approach > 0.0f && output > target) || (approach < 0.0f && output < target)) {
        // Landing past the target would make the spring swing back; stop on it instead.
        output = target;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime,
                      maxSpeed, deltaTime);
}

bool Mathf::Approximately(float a, float b) {
    if (a == b) return true;
    const float tolerance = Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    return Abs(b - a) < tolerance;
}

float Mathf::Round(float f) {
    if (!std::isfinite(f)) return f;
    return static_cast<float>(RoundHalfEven(f));
}

int Mathf::RoundToInt(float f) {
    if (std::isnan(f)) return 0;
    return SaturateToInt(RoundHalfEven(f));
}

int Mathf::FloorToInt(float f) {
    return SaturateToInt(std::floor(static_cast<double>(f)));
}

int Mathf::CeilToInt(float f) {
    return SaturateToInt(std::ceil(static_cast<double>(f)));
}

int Mathf::NextPowerOfTwo(int value) {
    constexpr int kLargest = 1 << 30;
    if (value <= 1) return 1;
    if (value >= kLargest) return kLargest;
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

int Mathf::ClosestPowerOfTwo(int value) {
    const int next = NextPowerOfTwo(value);
    if (value <= 1 || next == value || value >= (1 << 30)) return next;
    const int previous = next >> 1;
    return value - previous < next - value ? previous : next;
}

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    int xi = 0;
    int yi = 0;
    double xf = 0.0;
    double yf = 0.0;
    SplitCoordinate(x, xi, xf);
    SplitCoordinate(y, yi, yf);

    const auto at = [](int i) {
        return static_cast<int>(kPermutation[static_cast<std::size_t>(i)]);
    };
    const int aa = at(at(xi) + yi);
    const int ab = at(at(xi) + yi + 1);
    const int ba = at(at(xi + 1) + yi);
    const int bb = at(at(xi + 1) + yi + 1);

    const double u = Fade(xf);
    const double v = Fade(yf);
    const double bottom = LerpD(Gradient(aa, xf, yf), Gradient(ba, xf - 1.0, yf), u);
    const double top = LerpD(Gradient(ab, xf, yf - 1.0), Gradient(bb, xf - 1.0, yf - 1.0), u);
    const double noise = LerpD(bottom, top, v);
    return Clamp01(static_cast<float>((noise + 1.0) * 0.5));
}

}  // namespace engine
