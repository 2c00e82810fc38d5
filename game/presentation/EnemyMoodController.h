#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/presentation/EnemyMood.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// An enemy's mood face: scared, sweating and squeaking while a player ball is within 4 m, idle
// otherwise. Update checks every 0.15 s of game time until the level's outcome.
class EnemyMoodController : public engine::Behaviour {
public:
    engine::Ref<engine::SpriteRenderer> moodSmileObject;
    std::vector<MoodData> moodDatas;
    // Sweat drops shown while scared; may be null.
    engine::Ref<engine::ParticleSystem> sweating;

    EnemyMood currentMood() const { return currentMood_; }
    // Shows a mood's sprite (the first entry with one), starts or stops the sweat, and squeaks
    // on turning scared. The same mood again does nothing.
    void SetMood(EnemyMood mood);

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<EnemyMoodController>& t);

private:
    EnemyMood currentMood_ = EnemyMood::None;
    float nextScan_ = 0.0f;
};

}  // namespace game
