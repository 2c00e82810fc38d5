#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class ParticleSystem;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// A player ball's own feedback: the crumbs and sound of a meal, a happy sound, a crumb burst
// and the shield bubble. Driven by calls from eating, the power-ups and editor-bound events.
class PlayerEffects : public engine::Behaviour {
public:
    // Crumbs of a meal; may be null.
    engine::Ref<engine::ParticleSystem> eatCrumble;
    // The ball's shield bubble: the spawned "Shield" copy, or one set in content.
    engine::Ref<engine::GameObject> particleEffect;

    // A meal has just been finished by this ball: crumbs and the eaten sound.
    void PlayEatEffect();
    void PlayLastItemEffect() { PlayEatEffect(); }
    // The sound type is not consulted: every meal sounds the same.
    void PlayEatenEffect(int soundType);
    void PlayHappyEffect();
    // A burst of crumbs at the ball that cleans itself up after 5 s.
    void PlayParticle();
    void PlayDeathEffect() { PlayParticle(); }
    void PlayDeathEffectWithParticle() { PlayParticle(); }
    // Shows (spawning it the first time) or hides the shield bubble.
    void ShieldEffect(bool isShield);

    static void Reflect(engine::TypeBuilder<PlayerEffects>& t);
};

}  // namespace game
