/*
 * Turns a running meal count into growth steps. While the component is enabled, its handler
 * listens to the eating component's event and compares the current count with the one stored at
 * the last step. When enough meals have passed, IncreaseSize first asks the scaler for a larger
 * target and then, unless that was refused, has the current level dig a hole at the ball.
 */
#include "game/eating/PlayerGrowth.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "game/eating/PlayerEating.h"
#include "game/eating/SoftbodyIncrease.h"
#include "game/sand/Level.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"

namespace game {

namespace {

constexpr float kMinHoleRadius = 1.5f;

}  // namespace

void PlayerGrowth::Awake() {
    playerEating_ = GetComponent<PlayerEating>();
}

void PlayerGrowth::OnEnable() {
    if (!playerEating_) playerEating_ = GetComponent<PlayerEating>();
    if (PlayerEating* eating = playerEating_.get())
        eating->OnEnemyEaten.Add(this, &PlayerGrowth::OnEnemyEaten);
}

void PlayerGrowth::OnDisable() {
    if (PlayerEating* eating = playerEating_.get()) eating->OnEnemyEaten.Remove(*this);
}

void PlayerGrowth::OnEnemyEaten() {
    const PlayerEating* eating = playerEating_.get();
    if (eating == nullptr) return;
    // With eatCountForGrowth at 3 and the last step at count 3, counts 4 and 5 return here and
    // count 6 grows the ball.
    if (eating->EatenCount() - lastProcessedCount_ < std::max(eatCountForGrowth, 1)) return;
    lastProcessedCount_ = eating->EatenCount();
    IncreaseSize();
}

void PlayerGrowth::IncreaseSize() {
    if (SoftbodyIncrease* scaler = softbodyIncrease.get()) {
        // ChangeScale relies on the unit and starting target set here, and a meal may arrive
        // before the scaler's Start has run.
        scaler->Initialize();
        scaler->ChangeScale(scaler->GrowthStep());
        // A ball already at its upper bound digs no hole.
        if (!scaler->LastChangeApplied()) return;
    }
    const GameManager* manager = GameManager::instance();
    const LevelController* controller =
        manager != nullptr ? manager->m_LevelController.get() : nullptr;
    Level* level = controller != nullptr ? controller->GetCurrentLevel() : nullptr;
    if (level != nullptr) level->PlayerHole(&transform(), std::max(holeRadius, kMinHoleRadius));
}

void PlayerGrowth::Reflect(engine::TypeBuilder<PlayerGrowth>& t) {
    t.Field("softbodyIncrease", &PlayerGrowth::softbodyIncrease)
        .Field("eatCountForGrowth", &PlayerGrowth::eatCountForGrowth)
        .Field("holeRadius", &PlayerGrowth::holeRadius);
}

}  // namespace game
