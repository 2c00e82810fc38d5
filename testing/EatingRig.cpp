/*
 * Assembles a player ball and an enemy out of engine and game components for tests. Each builder
 * returns raw pointers into the objects it has just created. The returned structs own nothing, so
 * their pointers are good only while those objects exist.
 */
#include "testing/EatingRig.h"

#include "game/presentation/PlayerEffects.h"

namespace testkit {

EatingBall MakeEatingBall(engine::Vector3 position, engine::Transform* parent,
                          float eatStartDelay) {
    EatingBall b;
    b.go = engine::GameObject::Create("Ball", parent);
    b.go->SetActive(false);
    b.go->transform().SetPosition(position);
    b.body = b.go->AddComponent<engine::Rigidbody>();
    b.body->isKinematic = true;
    b.trigger = b.go->AddComponent<engine::SphereCollider>();
    b.trigger->radius = 1.0f;
    b.trigger->isTrigger = true;
    b.go->AddComponent<game::PlayerEffects>();
    b.ball = b.go->AddComponent<game::PlayerBall>();
    b.eating = b.go->AddComponent<game::PlayerEating>();
    b.eating->eatStartDelay = eatStartDelay;
    b.mouth = &engine::GameObject::Create("Mouth", &b.go->transform())->transform();
    // Inside the trigger's radius of 1. For an unrotated, unscaled ball at x = 2, the mouth is at
    // x = 2.5.
    b.mouth->SetLocalPosition(engine::Vector3(0.5f, 0.0f, 0.0f));
    b.face = engine::GameObject::Create("Face", &b.go->transform())
                 ->AddComponent<game::ExpressionController>();
    // Like the eating delay, the mouth is set before activation, so it is in place when the
    // components wake.
    b.ball->SetEatPosition(b.mouth);
    b.go->SetActive(true);
    return b;
}

EatingEnemy MakeEatingEnemy(engine::Vector3 position, engine::Transform* parent) {
    EatingEnemy e;
    e.root = engine::GameObject::Create("Enemy", parent);
    e.root->transform().SetPosition(position);
    e.body = e.root->AddComponent<engine::Rigidbody>();
    e.body->useGravity = false;
    e.collider = e.root->AddComponent<engine::SphereCollider>();
    e.collider->radius = 0.3f;
    // Added last, when the body and collider are already on the object.
    e.eatable = e.root->AddComponent<game::Eatable>();
    return e;
}

}  // namespace testkit
