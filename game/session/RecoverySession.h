#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"

namespace engine {
class Rigidbody;
class Scene;
}  // namespace engine

namespace game {

class Level;
class PlayerEating;

// The spine of a run: the static counters of the level in play, and the one persistent
// "GameSession" object whose component configures every scene a frame after it loads and,
// in Update, freezes the level's bodies once the level is won or lost.
class RecoverySession : public engine::Behaviour {
public:
    static constexpr const char* kSessionObject = "GameSession";
    static constexpr const char* kGameplayScene = "Gameplay";

    // Start-up, before the first scene loads: no session, no players, Eaten and Target 0.
    // Failed, LevelNumber and LevelCount are left as they are.
    static void ResetStatics();
    // Start-up, after the first scene has loaded: makes the persistent session (once), targets
    // 60 frames per second and configures the active scene and every later one.
    static void Boot();

    // The live session component, or null before Boot.
    static RecoverySession* instance() { return instance_.get(); }

    // Starts the counters for a level just built from template index of count templates;
    // level may be null (Target 1, no players, no bodies).
    static void BeginLevel(Level* level, int index, int count);
    // Counts one meal, never past Target.
    static void EnemyEaten();
    // Fails the level unless it is already complete.
    static void FailLevel();

    static bool Failed() { return failed_; }
    static void SetFailed(bool failed) { failed_ = failed; }
    static int Eaten() { return eaten_; }
    static void SetEaten(int eaten) { eaten_ = eaten; }
    static int Target() { return target_; }
    static void SetTarget(int target) { target_ = target; }
    // 1-based display number of the current level.
    static int LevelNumber() { return levelNumber_; }
    static void SetLevelNumber(int number) { levelNumber_ = number; }
    static int LevelCount() { return levelCount_; }
    static void SetLevelCount(int count) { levelCount_ = count; }
    // The active player eaters of the current level; empty before the first level.
    static const std::vector<engine::Ref<PlayerEating>>& Players() { return players_; }

    // Eaten / Target, or 0 while Target is 0 or less.
    static float Progress();
    // Not failed, a target above 0, and Eaten at or above it; computed on every read.
    static bool Complete();
    // The interface's scale against a 480 x 800 reference: the smaller of the two ratios of
    // the screen, never below 0.65.
    static float InterfaceScale();
    // True when a pointer at a screen position (pixels, y up from the bottom) must not dig:
    // after the outcome, outside the gameplay scene, over an interface control, or (with no
    // interface wiring) in the top or bottom band of the screen.
    static bool IsPointerOverInterface(engine::Vector2 screenPosition);

    // Handler of the engine's scene-loaded event: configures the scene a frame later.
    void SceneLoaded(engine::Scene& scene);
    // Waits one frame, then notes whether the scene is the gameplay scene and hands it to the
    // interface wiring. A scene unloaded during that frame is left alone.
    engine::Routine ConfigureScene(engine::Scene& scene);

    void Update() override;
    void OnDestroy() override;

private:
    static engine::Ref<RecoverySession> instance_;
    static std::vector<engine::Ref<PlayerEating>> players_;
    static bool failed_;
    static int eaten_;
    static int target_;
    static int levelNumber_;
    static int levelCount_;

    // The scene configured last is the gameplay scene.
    bool gameplay_ = false;
    // The bodies have been frozen for the current outcome.
    bool settled_ = false;
    // Every rigid body of the current level, inactive ones included.
    std::vector<engine::Ref<engine::Rigidbody>> levelBodies_;
};

}  // namespace game
