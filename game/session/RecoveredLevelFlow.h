#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace game {

class GameManager;

// The in-scene level reload: added to the game manager's object for one reload, whose routine
// releases the level, builds it again on the next frame and resets input and interface on the
// frame after. One reload at a time; requests during one are dropped.
class RecoveredLevelFlow : public engine::Behaviour {
public:
    // Restarts the current level from the stored index. Without a game manager that has a
    // level controller it loads the "Gameplay" scene instead (asynchronously).
    static void Reload();
    // True while a reload runs. A reload whose component is destroyed (its scene unloaded) or
    // whose object is deactivated before it ends no longer counts as running.
    static bool loading() { return loading_; }

    // The three-frame routine that Reload runs on this component.
    engine::Routine ReloadLevel(engine::Ref<GameManager> manager);

    void OnDisable() override;
    void OnDestroy() override;

private:
    // Ends this component's reload: the guard opens and the component goes.
    void Finish();

    static bool loading_;
    // This component holds the reload in progress.
    bool running_ = false;
};

}  // namespace game
