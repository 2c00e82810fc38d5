#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The HUD's counters: meals eaten of the level's target ("1 / 3") and the coin balance,
// rewritten only when they change.
class RecoveredHUD : public engine::Behaviour {
public:
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> coinText;

    void Update() override;

    static void Reflect(engine::TypeBuilder<RecoveredHUD>& type);

private:
    int eaten_ = -1;
    int target_ = -1;
    int coins_ = -1;
};

}  // namespace game
