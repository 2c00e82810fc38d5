#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Keeps a hazard's part alive on screen (Update, scaled time): its local scale breathes
// around the scale it started with, per axis, and it turns steadily about its local axes. A
// bomb's idle pulse, a fan's blades, a creature's wings.
class HazardPulse : public engine::Behaviour {
public:
    // Fraction of the starting scale added and taken away along each local axis.
    engine::Vector3 scaleAmplitude{0.06f, 0.06f, 0.06f};
    // Breaths per second.
    float rate = 1.5f;
    // Degrees per second about the local x, y and z axes.
    engine::Vector3 spin;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<HazardPulse>& t);

private:
    engine::Vector3 baseScale_;
    engine::Quaternion baseRotation_;
    float phase_ = 0.0f;
    float angle_ = 0.0f;
};

}  // namespace game
