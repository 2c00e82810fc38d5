/*
 * Swaps the live level for a fresh copy of a template chosen by the saved index. LoadLevel
 * releases the old copy, instantiates the new one and begins the session with it; UnlockLevel only
 * saves the next index and asks the level flow to reload. The template itself is never altered
 * here.
 */
#include "game/session/LevelController.h"

#include "engine/content/Instantiate.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/core/Mathf.h"
#include "game/sand/Level.h"
#include "game/session/RecoveredLevelFlow.h"
#include "game/session/RecoverySession.h"
#include "game/session/SaveManager.h"

namespace game {

namespace {

constexpr const char* kLevelsParent = "Levels";

}  // namespace

void LevelController::LoadLevel() {
    // Comes before the early returns, so a load that finds no template still leaves no live level.
    ReleaseCurrentLevel();
    if (levels.empty()) return;
    const int count = static_cast<int>(levels.size());
    // Clamped, not reset: the stored value stays as it is until the next advance.
    levelIndex_ = engine::Mathf::Clamp(SaveManager::GetCurrentLevel(), 0, count - 1);
    engine::GameObject* original = levels[static_cast<std::size_t>(levelIndex_)].get();
    // Replaces the template but not the index, and takes effect only if the level list is not
    // empty.
    if (isToDebugLevel && debugLevelTemplate) original = debugLevelTemplate.get();
    if (original == nullptr) return;

    engine::GameObject* instance = engine::Instantiate(*original);
    if (instance == nullptr) return;
    instance->SetName(original->name());
    currentLevel_ = instance;
    // Without such an object the instance stays where Instantiate put it.
    if (engine::GameObject* parent = engine::GameObject::Find(kLevelsParent)) {
        instance->transform().SetParent(&parent->transform(), true);
    }
    m_CurrentLevel = instance->GetComponent<Level>();
    currentLevelName_ = original->name();
    // The debug level is begun with the stored index, so it shows that index's number.
    RecoverySession::BeginLevel(m_CurrentLevel.get(), levelIndex_, count);
    if (engine::GameObject* hidden = narrative.get()) hidden->SetActive(false);
}

void LevelController::ReleaseCurrentLevel() {
    if (engine::GameObject* old = currentLevel_.get()) {
        // Destruction waits for the end of the frame, so the old level is switched off now to keep
        // it from running beside its replacement.
        old->SetActive(false);
        engine::Destroy(old);
    }
    currentLevel_.Reset();
    m_CurrentLevel.Reset();
}

void LevelController::UnlockLevel() {
    if (levels.empty()) return;
    // Counts from the clamped index: with three templates and a stored 7, level 2 was loaded and 0
    // is stored next.
    SetCurrentLevelIndex((levelIndex_ + 1) % static_cast<int>(levels.size()));
    RecoveredLevelFlow::Reload();
}

void LevelController::SetCurrentLevelIndex(int value) {
    SaveManager::SetCurrentLevel(value);
}

int LevelController::CalculateLevelFinalProgress() const {
    return engine::Mathf::RoundToInt(RecoverySession::Progress() * 100.0f);
}

void LevelController::Reflect(engine::TypeBuilder<LevelController>& t) {
    t.Field("levels", &LevelController::levels)
        .Field("isToDebugLevel", &LevelController::isToDebugLevel)
        .Field("debugLevelTemplate", &LevelController::debugLevelTemplate)
        .Field("narrative", &LevelController::narrative);
}

}  // namespace game
