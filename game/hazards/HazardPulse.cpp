/*
 * Start records the scale and rotation that Update builds on. Each frame is computed from that
 * record and not from the previous frame, so errors do not pile up and changes made elsewhere to
 * the local scale are overwritten.
 */
#include "game/hazards/HazardPulse.h"

#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void HazardPulse::Start() {
    baseScale_ = transform().localScale();
    baseRotation_ = transform().localRotation();
}

void HazardPulse::Update() {
    const float dt = engine::Time::deltaTime();
    // Kept in one turn so that long levels do not lose precision.
    phase_ = std::fmod(phase_ + dt * rate, 1.0f);
    // Counts seconds, not degrees. At the wrap of 129600 s a spin of 0.5 has made exactly 180
    // turns, so no jump shows.
    angle_ = std::fmod(angle_ + dt, 360.0f * 360.0f);
    const float s = std::sin(phase_ * 2.0f * engine::Mathf::PI);
    // With an amplitude of 0.06 an axis swings between 0.94 and 1.06 of its starting scale.
    transform().SetLocalScale(engine::Vector3(baseScale_.x * (1.0f + scaleAmplitude.x * s),
                                              baseScale_.y * (1.0f + scaleAmplitude.y * s),
                                              baseScale_.z * (1.0f + scaleAmplitude.z * s)));
    if (!(spin == engine::Vector3::Zero()))
        transform().SetLocalRotation(baseRotation_ * engine::Quaternion::Euler(spin * angle_));
}

void HazardPulse::Reflect(engine::TypeBuilder<HazardPulse>& t) {
    t.Field("scaleAmplitude", &HazardPulse::scaleAmplitude)
        .Field("rate", &HazardPulse::rate)
        .Field("spin", &HazardPulse::spin);
}

}  // namespace game
