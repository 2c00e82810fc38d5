#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/sand/Level.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Builds the current level of the gameplay scene from its list of level templates, in a cyclic
// order kept in the preferences store, and tears it down again.
class LevelController : public engine::Behaviour {
public:
    // Level templates in play order; each root carries a Level.
    std::vector<engine::Ref<engine::GameObject>> levels;
    // Plays debugLevelTemplate (when set) instead of the stored level.
    bool isToDebugLevel = false;
    engine::Ref<engine::GameObject> debugLevelTemplate;
    // Hidden whenever a level is loaded.
    engine::Ref<engine::GameObject> narrative;

    // Replaces the live level by the stored one (clamped into the list) under the active
    // "Levels" object, and begins the session for it. Does nothing without templates.
    void LoadLevel();
    // Deactivates and destroys the live level instance (at the end of the frame).
    void ReleaseCurrentLevel();
    // Stores the next index (wrapping after the last template) and reloads the level.
    void UnlockLevel();
    // Stores a level index; the loaded level changes at the next LoadLevel.
    void SetCurrentLevelIndex(int value);

    // Index of the template loaded last.
    int GetCurrentLevelIndex() const { return levelIndex_; }
    // The live level's root component, or null.
    Level* GetCurrentLevel() const { return m_CurrentLevel.get(); }
    // The live level instance, or null.
    engine::GameObject* currentLevel() const { return currentLevel_.get(); }
    // Name of the template instantiated last.
    const std::string& currentLevelName() const { return currentLevelName_; }

    // The session's progress as a whole percentage, halves rounded to the even neighbour.
    int CalculateLevelFinalProgress() const;

    static void Reflect(engine::TypeBuilder<LevelController>& t);

private:
    engine::Ref<engine::GameObject> currentLevel_;
    engine::Ref<Level> m_CurrentLevel;
    std::string currentLevelName_;
    int levelIndex_ = 0;
};

}  // namespace game
