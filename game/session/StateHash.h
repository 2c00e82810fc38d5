#pragma once

#include <cstdint>
#include <string>

namespace game {

// A fingerprint of the state a run has reached, for determinism checks and replays: the
// position, rotation, velocity and angular velocity of every rigid body of the loaded scenes
// in hierarchy order (inactive ones included), the vertex writes of every sand plane, the
// level's counters and the frame count. Two
// runs agree on it only when they agree on all of that, to the bit.
class StateHash {
public:
    static std::uint64_t Compute();
    // Compute() as 16 hexadecimal digits.
    static std::string Hex(std::uint64_t hash);
};

}  // namespace game
