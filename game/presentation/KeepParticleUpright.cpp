#include "game/presentation/KeepParticleUpright.h"

#include "engine/core/Transform.h"

namespace game {

void KeepParticleUpright::Awake() {
    initialRotation_ = transform().rotation();
}

void KeepParticleUpright::LateUpdate() {
    transform().SetRotation(initialRotation_);
}

}  // namespace game
