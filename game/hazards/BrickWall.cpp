/*
 * A blast releases the wall's body and pushes it away from the explosion point, with blastDistance
 * serving as both impulse strength and radius.
 */
#include "game/hazards/BrickWall.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace game {

namespace {

constexpr float kMinBlastDistance = 3.0f;

}  // namespace

void BrickWall::OnBombBlast(engine::Vector3 explosionPoint) {
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    engine::Rigidbody* body = rb.get();
    if (body == nullptr) return;
    // Forces do not move a kinematic body, so it has to be released before the push.
    body->isKinematic = false;
    const float d = std::max(blastDistance, kMinBlastDistance);
    body->AddExplosionForce(d, explosionPoint, d, upwardBlast, engine::ForceMode::Impulse);
}

void BrickWall::Reflect(engine::TypeBuilder<BrickWall>& t) {
    t.Field("blastDistance", &BrickWall::blastDistance)
        .Field("upwardBlast", &BrickWall::upwardBlast)
        .Field("rb", &BrickWall::rb);
}

}  // namespace game
