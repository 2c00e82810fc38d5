/*
 * Turns gameplay calls into particles and sounds for one ball. Meal crumbs replay a system the
 * ball already refers to, while a burst uses a temporary copy with its own lifetime. The shield
 * bubble is kept in particleEffect between calls, so it is spawned once and afterwards only shown
 * or hidden through RecoveredEffects.
 */
#include "game/presentation/PlayerEffects.h"

#include "engine/content/Instantiate.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/KeepParticleUpright.h"
#include "game/presentation/PresentationSound.h"
#include "game/presentation/RecoveredEffects.h"

namespace game {

namespace {

constexpr float kEatenVolume = 0.7f;
constexpr float kHappyVolume = 0.65f;
constexpr float kCrumbBurstLifetime = 5.0f;

}  // namespace

void PlayerEffects::PlayEatEffect() {
    if (engine::ParticleSystem* crumbs = eatCrumble.get()) crumbs->Play(true);
    PresentationSound::Play(PresentationSound::Cue::Eaten, kEatenVolume);
}

void PlayerEffects::PlayEatenEffect(int soundType) {
    (void)soundType;
    PlayEatEffect();
}

void PlayerEffects::PlayHappyEffect() {
    PresentationSound::Play(PresentationSound::Cue::PlayerHappy, kHappyVolume);
}

void PlayerEffects::PlayParticle() {
    engine::ParticleSystem* crumbs = eatCrumble.get();
    if (crumbs == nullptr) return;
    // The copy is given no parent here and has its own timed removal, so a burst does not disturb
    // the crumbs used for meals.
    engine::ParticleSystem* copy =
        engine::Instantiate(*crumbs, transform().position(), engine::Quaternion::Identity());
    if (copy == nullptr) return;
    // The copied object may be inactive like its source, so it is activated before playing.
    copy->gameObject().SetActive(true);
    copy->Play(true);
    engine::Destroy(copy->gameObject(), kCrumbBurstLifetime);
}

void PlayerEffects::ShieldEffect(bool isShield) {
    engine::GameObject* bubble = particleEffect.get();
    if (isShield) {
        if (bubble != nullptr) {
            // A repeated request while the bubble is showing leaves it running instead of
            // restarting it.
            if (!bubble->activeSelf()) RecoveredEffects::Play(bubble);
            return;
        }
        // Lifetime 0 means no timed removal, which lets the same bubble be reused after hiding.
        bubble = RecoveredEffects::Spawn("Shield", transform().position(), &transform(), 0.0f);
        particleEffect = bubble;
        // Added after the spawn, so the rotation it holds is the one the template gave the bubble.
        if (bubble != nullptr && bubble->GetComponent<KeepParticleUpright>() == nullptr) {
            bubble->AddComponent<KeepParticleUpright>();
        }
        return;
    }
    if (bubble != nullptr && bubble->activeSelf()) RecoveredEffects::Stop(bubble);
}

void PlayerEffects::Reflect(engine::TypeBuilder<PlayerEffects>& t) {
    t.Field("eatCrumble", &PlayerEffects::eatCrumble)
        .Field("particleEffect", &PlayerEffects::particleEffect)
        .Method("PlayEatEffect", &PlayerEffects::PlayEatEffect)
        .Method("PlayLastItemEffect", &PlayerEffects::PlayLastItemEffect)
        .Method("PlayEatenEffect", &PlayerEffects::PlayEatenEffect)
        .Method("PlayHappyEffect", &PlayerEffects::PlayHappyEffect)
        .Method("PlayParticle", &PlayerEffects::PlayParticle)
        .Method("PlayDeathEffect", &PlayerEffects::PlayDeathEffect)
        .Method("PlayDeathEffectWithParticle", &PlayerEffects::PlayDeathEffectWithParticle)
        .Method("ShieldEffect", &PlayerEffects::ShieldEffect);
}

}  // namespace game
