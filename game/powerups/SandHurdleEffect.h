#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/PersistentEvent.h"

namespace engine {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace engine

namespace game {

// Put on a sand hurdle so that the sand booster can sweep it into its tornado. Holds no hooks:
// the booster runs Sweep as its own routine.
class SandHurdleEffect : public engine::Behaviour {
public:
    // Raised when the hurdle starts to be swept; its listeners are content.
    engine::PersistentEvent SandAction;

    // The hurdle has been swept; a hurdle is swept at most once.
    bool swept() const { return swept_; }

    // Freezes the hurdle, attaches it under center and slides it into center while shrinking it
    // to 2 % over duration seconds of scaled time, then destroys it. Ends early, destroying
    // nothing, when the hurdle or center is gone. Resumed once per frame by its runner.
    engine::Routine Sweep(engine::Transform* center, float duration);
    // Starts Sweep(pos, time) run by the level's booster instance; nothing when there is none.
    void OnSandBooster(float time, engine::Transform* pos);

    static void Reflect(engine::TypeBuilder<SandHurdleEffect>& t);

private:
    bool swept_ = false;
};

}  // namespace game
