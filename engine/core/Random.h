#pragma once

#include <cstdint>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// A deterministic random number stream (xoshiro128**, seeded through SplitMix64): the same
// seed gives the same numbers on every platform and standard library. Not thread-safe; give
// each thread or system its own stream.
class RandomStream {
public:
    // The full generator state; save it with GetState and replay from it with SetState.
    struct State {
        std::uint32_t s[4] = {};
        bool operator==(const State&) const = default;
    };

    // The seed of a default-constructed stream and of Random before any InitState.
    static constexpr std::uint32_t kDefaultSeed = 0x5EEDB055u;

    RandomStream() { InitState(kDefaultSeed); }
    explicit RandomStream(std::uint32_t seed) { InitState(seed); }

    void InitState(std::uint32_t seed);
    // Restores a state from GetState. The all-zero state is invalid (the generator would only
    // give zeros): a programmer error that leaves the stream unchanged.
    void SetState(State state);
    State GetState() const { return state_; }

    // 32 uniformly distributed bits.
    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included; the bounds are swapped when min > max.
    float Range(float min, float max);
    // Uniform integer in [min, max): max is excluded; min when max <= min.
    int Range(int min, int max);
    // Uniform point inside or on the unit sphere.
    Vector3 insideUnitSphere();
    // Uniform direction (unit length).
    Vector3 onUnitSphere();
    // Uniform point inside or on the unit circle.
    Vector2 insideUnitCircle();
    // Uniformly distributed rotation (unit quaternion).
    Quaternion rotation();

private:
    State state_;
};

// The game's shared random stream, for the main thread. Before any InitState it is seeded with
// RandomStream::kDefaultSeed, so runs are reproducible.
class Random {
public:
    using State = RandomStream::State;

    Random() = delete;

    static void InitState(std::uint32_t seed);
    static State GetState();
    // Restores a state from GetState; the all-zero state is a programmer error and is ignored.
    static void SetState(State state);

    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [min, max], both ends included; the bounds are swapped when min > max.
    static float Range(float min, float max);
    // Uniform integer in [min, max): max is excluded; min when max <= min.
    static int Range(int min, int max);
    // Uniform point inside or on the unit sphere.
    static Vector3 insideUnitSphere();
    // Uniform direction (unit length).
    static Vector3 onUnitSphere();
    // Uniform point inside or on the unit circle.
    static Vector2 insideUnitCircle();
    // Uniformly distributed rotation (unit quaternion).
    static Quaternion rotation();
};

}  // namespace engine
