#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collision;
}  // namespace engine

namespace game {

// Shows a hit effect where an enemy strikes something hard (OnCollisionEnter), at most once
// every 0.1 s and not once the level is over.
class EnemyCollisionEffects : public engine::Behaviour {
public:
    // Relative speed in m/s from which a contact shows a hit; never below 1 where it is used.
    float highCollisionForce = 4.0f;

    // Spawns the hit effect at the contact's first point; nothing without points.
    void SpawnCollisionParticle(const engine::Collision& collision);

    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<EnemyCollisionEffects>& t);

private:
    float nextImpact_ = 0.0f;
};

}  // namespace game
