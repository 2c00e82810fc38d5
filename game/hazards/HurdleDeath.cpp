#include "game/hazards/HurdleDeath.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "game/hazards/IDeathReceiver.h"

namespace game {

bool HurdleDeath::Kills(DeathEffectType kind) const {
    return deathCharacters.empty() ||
           std::find(deathCharacters.begin(), deathCharacters.end(), kind) != deathCharacters.end();
}

void HurdleDeath::TryKill(engine::GameObject& target) {
    for (engine::Component* component : target.GetComponentsInParent<engine::Component>(false)) {
        auto* receiver = dynamic_cast<IDeathReceiver*>(component);
        if (receiver == nullptr || !Kills(receiver->typeOfDeath())) continue;
        receiver->Die(deathType);
        return;
    }
}

void HurdleDeath::OnTriggerEnter(engine::Collider& other) {
    TryKill(other.gameObject());
}

void HurdleDeath::OnCollisionEnter(const engine::Collision& collision) {
    // The other party's body object, or its collider's when it has no body.
    if (collision.gameObject != nullptr) TryKill(*collision.gameObject);
}

void HurdleDeath::OnParticleCollision(engine::GameObject& other) {
    // The hit is reported to both sides; only this hurdle's own particles kill, and they kill
    // what they hit. Another object's particle hitting the hurdle kills nothing.
    if (engine::ParticleSystem::collisionSource() == &gameObject()) TryKill(other);
}

void HurdleDeath::Reflect(engine::TypeBuilder<HurdleDeath>& t) {
    t.Field("deathType", &HurdleDeath::deathType)
        .Field("deathCharacters", &HurdleDeath::deathCharacters);
}

}  // namespace game
