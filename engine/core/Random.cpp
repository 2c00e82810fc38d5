// Every result here must be bit-identical on every platform: clang may otherwise fuse a
// multiply and an add into one rounding (FMA) on targets that have it, and that would change
// which rejection samples are kept. GCC already keeps them apart in ISO C++ mode.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#include "engine/core/Random.h"

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

std::uint32_t RotateLeft(std::uint32_t v, int k) {
    return (v << k) | (v >> (32 - k));
}

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [-1, 1]; doubling a float is exact, so this adds no rounding of its own.
float Signed(RandomStream& stream) {
    return stream.value() * 2.0f - 1.0f;
}

RandomStream& Global() {
    static RandomStream stream;
    return stream;
}

}  // namespace

void RandomStream::InitState(std::uint32_t seed) {
    std::uint64_t mix = seed;
    const std::uint64_t a = SplitMix64(mix);
    const std::uint64_t b = SplitMix64(mix);
    state_.s[0] = static_cast<std::uint32_t>(a);
    state_.s[1] = static_cast<std::uint32_t>(a >> 32);
    state_.s[2] = static_cast<std::uint32_t>(b);
    state_.s[3] = static_cast<std::uint32_t>(b >> 32);
    // The generator cannot leave the all-zero state; no seed is known to produce it, but a
    // stuck stream would be far worse than this check.
    if ((state_.s[0] | state_.s[1] | state_.s[2] | state_.s[3]) == 0u) state_.s[0] = 1u;
}

void RandomStream::SetState(State state) {
    const bool valid = (state.s[0] | state.s[1] | state.s[2] | state.s[3]) != 0u;
    assert(valid && "the all-zero random state is invalid");
    if (!valid) return;
    state_ = state;
}

std::uint32_t RandomStream::NextUInt() {
    std::uint32_t* s = state_.s;
    const std::uint32_t result = RotateLeft(s[1] * 5u, 7) * 9u;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

float RandomStream::value() {
    // The top 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 (correctly rounded)
    // reaches both 0 and 1.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomStream::Range(float min, float max) {
    if (min > max) {
        const float swap = min;
        min = max;
        max = swap;
    }
    // In double so that max - min cannot overflow; the clamp removes a last-bit overshoot.
    const double span = static_cast<double>(max) - static_cast<double>(min);
    const auto r = static_cast<float>(static_cast<double>(min) + span * value());
    return Mathf::Clamp(r, min, max);
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-and-reject: unbiased for any span, and the same draws everywhere.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(product >> 32));
}

Vector3 RandomStream::insideUnitSphere() {
    // Rejection from the cube uses only exact IEEE operations, unlike sin/cos/cbrt, whose
    // results differ between maths libraries.
    for (;;) {
        const float x = Signed(*this);
        const float y = Signed(*this);
        const float z = Signed(*this);
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}

Vector3 RandomStream::onUnitSphere() {
    for (;;) {
        const float x = Signed(*this);
        const float y = Signed(*this);
        const float z = Signed(*this);
        const float sqr = x * x + y * y + z * z;
        // Points very near the centre have an ill-defined direction.
        if (sqr <= 1.0f && sqr > 1e-4f) {
            const float length = std::sqrt(sqr);
            return {x / length, y / length, z / length};
        }
    }
}

Vector2 RandomStream::insideUnitCircle() {
    for (;;) {
        const float x = Signed(*this);
        const float y = Signed(*this);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

Quaternion RandomStream::rotation() {
    // A point uniform in the 4D ball, projected onto its sphere, is a uniform rotation.
    for (;;) {
        const float x = Signed(*this);
        const float y = Signed(*this);
        const float z = Signed(*this);
        const float w = Signed(*this);
        const float sqr = x * x + y * y + z * z + w * w;
        if (sqr <= 1.0f && sqr > 1e-4f) {
            const float length = std::sqrt(sqr);
            return {x / length, y / length, z / length, w / length};
        }
    }
}

void Random::InitState(std::uint32_t seed) {
    Global().InitState(seed);
}
Random::State Random::GetState() {
    return Global().GetState();
}
void Random::SetState(State state) {
    Global().SetState(state);
}
float Random::value() {
    return Global().value();
}
float Random::Range(float min, float max) {
    return Global().Range(min, max);
}
int Random::Range(int min, int max) {
    return Global().Range(min, max);
}
Vector3 Random::insideUnitSphere() {
    return Global().insideUnitSphere();
}
Vector3 Random::onUnitSphere() {
    return Global().onUnitSphere();
}
Vector2 Random::insideUnitCircle() {
    return Global().insideUnitCircle();
}
Quaternion Random::rotation() {
    return Global().rotation();
}

}  // namespace engine
