/*
 * An explosion begins with a touch or with a direct call to ExternalBlastImpact, and both pass the
 * one-shot exploded_ flag. It goes through the colliders in the radius, telling the receivers on
 * each one and its parents before pushing the attached body, and finishes with the effect and
 * deactivation. Receivers run inside that loop and may set off other bombs, so explosions can
 * nest.
 */
#include "game/hazards/Bomb.h"

#include <algorithm>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/hazards/IBombBlast.h"
#include "game/presentation/RecoveredEffects.h"

namespace game {

namespace {

constexpr float kMinRadius = 1.0f;
constexpr float kBlastStrength = 15.0f;
constexpr float kBlastLift = 1.0f;
constexpr float kBlastVolume = 0.75f;
constexpr float kEffectLifetime = 5.0f;

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void Bomb::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider == nullptr) return;
    // The collider may sit on a child of the blastable object, so its ancestors are searched too.
    for (engine::Component* c :
         collision.collider->gameObject().GetComponentsInParent<engine::Component>(false)) {
        if (dynamic_cast<I_CanBlast*>(c) != nullptr) {
            ExternalBlastImpact();
            return;
        }
    }
}

void Bomb::ExternalBlastImpact() {
    if (exploded_) return;
    // This must be set before receivers are told. If bombs A and B both carry CanBlast, A sets off
    // B and B calls back into A; that call returns at once instead of recursing without end.
    exploded_ = true;
    if (Service::SoundManager* sound = Service::SoundManager::Instance())
        sound->PlaySound(SoundType::BOMB_BLAST, kBlastVolume, 0.0f, false);
    const engine::Vector3 at = transform().position();
    const float radius = std::max(sphereRadius, kMinRadius);
    // Each explosion keeps its own lists, so a chain reaches a receiver once per bomb.
    std::vector<IBombBlast*> told;
    std::vector<engine::Rigidbody*> pushed;
    for (engine::Collider* collider : engine::Physics::OverlapSphere(at, radius)) {
        for (engine::Component* c :
             collider->gameObject().GetComponentsInParent<engine::Component>(false)) {
            auto* receiver = dynamic_cast<IBombBlast*>(c);
            // A receiver that owns several colliders in range turns up once per collider but is
            // told just the first time.
            if (receiver == nullptr || Contains(told, receiver)) continue;
            told.push_back(receiver);
            receiver->OnBombBlast(at);
        }
        // A body with several colliders (or several parts in range) is pushed once.
        engine::Rigidbody* body = collider->attachedRigidbody();
        // The kinematic test comes after the receivers have run. A wall piece that has just
        // released its body gets this push on top of its own, while an enemy whose body was frozen
        // by its death gets none.
        if (body == nullptr || body->isKinematic || Contains(pushed, body)) continue;
        pushed.push_back(body);
        body->AddExplosionForce(kBlastStrength, at, radius, kBlastLift, engine::ForceMode::Impulse);
    }
    VisualImpact(at, engine::Vector3::Zero());
    gameObject().SetActive(false);
}

void Bomb::VisualImpact(engine::Vector3 explosionPoint, engine::Vector3 direction) {
    (void)direction;
    RecoveredEffects::Spawn("Explosion", explosionPoint, nullptr, kEffectLifetime);
}

void Bomb::Reflect(engine::TypeBuilder<Bomb>& t) {
    t.Field("sphereRadius", &Bomb::sphereRadius);
}

}  // namespace game
