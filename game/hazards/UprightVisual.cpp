/*
 * Picks one of two local rotations each frame from the parent's heading, after the Update calls
 * that may have turned the parent.
 */
#include "game/hazards/UprightVisual.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"

namespace game {

void UprightVisual::LateUpdate() {
    const engine::Transform* parent = transform().parent();
    if (parent == nullptr) return;
    // A parent turned 180 degrees about z has its right axis at x = -1 and its up axis pointing
    // down; the half turn about x points the model up again.
    const bool leftwards = parent->right().x < 0.0f;
    transform().SetLocalRotation(leftwards ? engine::Quaternion::Euler(180.0f, 0.0f, 0.0f)
                                           : engine::Quaternion::Identity());
}

void UprightVisual::Reflect(engine::TypeBuilder<UprightVisual>& t) {
    (void)t;
}

}  // namespace game
