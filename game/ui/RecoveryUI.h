#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {
class Scene;
}

namespace game {

// The run-time wiring of a scene's interface. So far a shell: the latest enabled instance
// makes the interface available, nothing blocks the pointer yet, and scene set-up and level
// resets are only announced to observers.
class RecoveryUI : public engine::Behaviour {
public:
    // Prepares the interface of a scene that has just been configured.
    static void SetupScene(engine::Scene& scene);
    // True while the wiring instance is alive, active and enabled.
    static bool Available();
    // Whether a screen position (pixels, y up from the bottom) is over a control that takes
    // the pointer.
    static bool BlocksPointer(engine::Vector2 position);
    // Puts the interface back to the start of a level after an in-scene reload.
    static void ResetLevelUI();

    // Raised by SetupScene and ResetLevelUI, for observers (tests) until the wiring exists.
    static engine::Event<engine::Scene&> SceneSetUp;
    static engine::Event<> LevelUIReset;

    void Awake() override;

private:
    static engine::Ref<RecoveryUI> instance_;
};

}  // namespace game
