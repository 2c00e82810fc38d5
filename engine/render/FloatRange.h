#pragma once

#include "engine/core/Random.h"

namespace engine {

// A value drawn uniformly between two bounds each time it is used (a constant when they are
// equal); content writes a number or [min, max].
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;

    constexpr FloatRange() = default;
    constexpr FloatRange(float value) : min(value), max(value) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}

    float Sample(RandomStream& random) const { return min == max ? min : random.Range(min, max); }
    constexpr bool operator==(const FloatRange&) const = default;
};

}  // namespace engine
