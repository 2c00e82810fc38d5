#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"

namespace game {

// Holds an effect at the world rotation it was created with, whatever its parent does (a
// shield bubble on a rolling ball); LateUpdate puts the rotation back.
class KeepParticleUpright : public engine::Behaviour {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Quaternion initialRotation_ = engine::Quaternion::Identity();
    // The world rotation the last put-back left.
    engine::Quaternion placedRotation_ = engine::Quaternion::Identity();
    bool placed_ = false;
};

}  // namespace game
