#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/hazards/DeathEffectType.h"
#include "game/hazards/PlayerDeath.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collider;
class Collision;
class GameObject;
}  // namespace engine

namespace game {

// A killing hurdle: whatever enters its trigger, touches it, or is hit by a particle of its own
// particle system dies through its first receiver of a kind the hurdle kills.
class HurdleDeath : public engine::Behaviour {
public:
    // The manner of death passed to each victim.
    PlayerDeath::DeathType deathType = PlayerDeath::DeathType::NormalDead;
    // The kinds this hurdle kills; empty kills every kind.
    std::vector<DeathEffectType> deathCharacters;

    // Kills the first receiver on target or its ancestors (on active objects, the target's own
    // first, each object's in component order) whose kind this hurdle kills; nothing when none.
    void TryKill(engine::GameObject& target);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnParticleCollision(engine::GameObject& other) override;

    static void Reflect(engine::TypeBuilder<HurdleDeath>& t);

private:
    bool Kills(DeathEffectType kind) const;
};

}  // namespace game
