/*
 * Answers a blast in one of two ways: an object with a Bomb component explodes, and otherwise the
 * bodies on it and its children are released and pushed.
 */
#include "game/hazards/CanBlast.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/hazards/Bomb.h"

namespace game {

namespace {

constexpr float kStrength = 12.0f;
constexpr float kRadius = 5.0f;
constexpr float kLift = 1.0f;

}  // namespace

void CanBlast::OnBombBlast(engine::Vector3 point) {
    if (Bomb* bomb = GetComponent<Bomb>()) {
        bomb->ExternalBlastImpact();
        return;
    }
    for (engine::Rigidbody* body : gameObject().GetComponentsInChildren<engine::Rigidbody>(false)) {
        // The impulse has no effect on a body that is still kinematic.
        body->isKinematic = false;
        body->AddExplosionForce(kStrength, point, kRadius, kLift, engine::ForceMode::Impulse);
    }
}

void CanBlast::Reflect(engine::TypeBuilder<CanBlast>& t) {
    (void)t;
}

}  // namespace game
