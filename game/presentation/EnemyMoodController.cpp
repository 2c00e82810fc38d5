/*
 * Sets an enemy's face, sweat and sound by how close the players are. Update scans the session's
 * players at intervals and hands the result to SetMood, which acts only on a change, so the sound
 * plays once per scare and not on each scan. After the session has failed or completed, scanning
 * ends and the last mood stays.
 */
#include "game/presentation/EnemyMoodController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/eating/PlayerEating.h"
#include "game/presentation/PresentationSound.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kScanSeconds = 0.15f;
constexpr float kScareDistanceSquared = 16.0f;
constexpr float kScaredVolume = 0.3f;

}  // namespace

void EnemyMoodController::Start() {
    // The mood begins as None, so this counts as a change and sets the first face.
    SetMood(EnemyMood::IdleMood);
}

void EnemyMoodController::Update() {
    if (RecoverySession::Failed() || RecoverySession::Complete()) return;
    const float now = engine::Time::time();
    if (now < nextScan_) return;
    nextScan_ = now + kScanSeconds;
    const engine::Vector3 here = transform().position();
    for (const engine::Ref<PlayerEating>& player : RecoverySession::Players()) {
        const PlayerEating* p = player.get();
        if (p == nullptr) continue;
        // Compares squares to avoid a root: an offset of (3, 0, 2) gives 13 and scares, while (3,
        // 0, 3) gives 18 and does not.
        if ((p->transform().position() - here).SqrMagnitude() < kScareDistanceSquared) {
            SetMood(EnemyMood::ScaryMood);
            return;
        }
    }
    SetMood(EnemyMood::IdleMood);
}

void EnemyMoodController::SetMood(EnemyMood mood) {
    if (mood == currentMood_) return;
    currentMood_ = mood;
    if (engine::SpriteRenderer* face = moodSmileObject.get()) {
        for (const MoodData& data : moodDatas) {
            // Entries without a sprite are passed over; if none is left for the mood, the face
            // keeps its former sprite.
            if (data.enemyMood != mood || !data.moodSprite) continue;
            face->SetSprite(data.moodSprite.get());
            break;
        }
    }
    const bool scared = mood == EnemyMood::ScaryMood;
    if (engine::ParticleSystem* sweat = sweating.get()) {
        if (scared) {
            sweat->Play(true);
        } else {
            // Only emission stops, so drops already in the air live out their time.
            sweat->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
            return;
        }
    }
    if (scared) PresentationSound::Play(PresentationSound::Cue::EnemyScared, kScaredVolume);
}

void EnemyMoodController::Reflect(engine::TypeBuilder<EnemyMoodController>& t) {
    t.Field("moodSmileObject", &EnemyMoodController::moodSmileObject)
        .Field("moodDatas", &EnemyMoodController::moodDatas)
        .Field("sweating", &EnemyMoodController::sweating);
}

}  // namespace game
