/*
 * Carries out the eating of one enemy in per-frame steps. Eat freezes the physics on its first
 * call, then moves and scales the motion root until the enemy is close or small enough for
 * Consume. The consumed flag set there makes later Eat calls return at once.
 */
#include "game/eating/Eatable.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

namespace {

// Closer than this to the mouth, or smaller than this squared scale, and the meal is over.
constexpr float kSwallowDistance = 0.15f;
// Compared with x² + y² + z², so a uniformly scaled enemy is swallowed at about 0.04 per axis.
constexpr float kSwallowSqrScale = 0.005f;

}  // namespace

engine::GameObject& Eatable::MotionRoot() const {
    if (engine::GameObject* root = parent.get()) return *root;
    return gameObject();
}

void Eatable::Eat(const engine::Transform& eater, float pullSpeed, float shrinkSpeed) {
    if (isConsumed_) return;
    DisablePhysics();
    engine::Transform& root = MotionRoot().transform();
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 mouth = eater.position();
    root.SetPosition(engine::Vector3::MoveTowards(root.position(), mouth, pullSpeed * dt));
    // Shortens the scale vector by a fixed length: from 1 on each axis (length 1.73) at 3 units
    // per second, the meal ends after about 0.55 s at the latest, however far the mouth is.
    root.SetLocalScale(
        engine::Vector3::MoveTowards(root.localScale(), engine::Vector3::Zero(), shrinkSpeed * dt));
    if (engine::Vector3::Distance(root.position(), mouth) < kSwallowDistance ||
        root.localScale().SqrMagnitude() < kSwallowSqrScale) {
        Consume();
    }
}

void Eatable::DisablePhysics() {
    if (collidersDisabled_) return;
    collidersDisabled_ = true;
    engine::GameObject& root = MotionRoot();
    for (engine::Collider* collider : root.GetComponentsInChildren<engine::Collider>(false)) {
        if (collider->enabled()) collider->SetEnabled(false);
    }
    // Gravity and forces do not move a kinematic body, so they cannot fight the positions Eat
    // sets.
    for (engine::Rigidbody* body : root.GetComponentsInChildren<engine::Rigidbody>(false))
        body->isKinematic = true;
}

void Eatable::Consume() {
    isConsumed_ = true;
    MotionRoot().SetActive(false);
}

void Eatable::Reflect(engine::TypeBuilder<Eatable>& t) {
    t.Field("requiredBallSize", &Eatable::requiredBallSize).Field("parent", &Eatable::parent);
}

}  // namespace game
