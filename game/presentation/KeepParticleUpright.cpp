#include "game/presentation/KeepParticleUpright.h"

#include "engine/core/Transform.h"

namespace game {

void KeepParticleUpright::Awake() {
    initialRotation_ = transform().rotation();
}

void KeepParticleUpright::LateUpdate() {
    // Put back only when the parent has turned it since: a write that changes nothing still
    // moves the transforms' change stamp and makes every cached world pose be worked out again.
    if (placed_ && transform().rotation() == placedRotation_) return;
    transform().SetRotation(initialRotation_);
    placedRotation_ = transform().rotation();
    placed_ = true;
}

}  // namespace game
