#include "game/ui/RecoveryUI.h"

#include "engine/core/Scene.h"

namespace game {

engine::Event<engine::Scene&> RecoveryUI::SceneSetUp;
engine::Event<> RecoveryUI::LevelUIReset;
engine::Ref<RecoveryUI> RecoveryUI::instance_;

void RecoveryUI::SetupScene(engine::Scene& scene) {
    SceneSetUp.Invoke(scene);
}

bool RecoveryUI::Available() {
    const RecoveryUI* ui = instance_.get();
    return ui != nullptr && ui->isActiveAndEnabled();
}

bool RecoveryUI::BlocksPointer(engine::Vector2 position) {
    (void)position;
    return false;
}

void RecoveryUI::ResetLevelUI() {
    LevelUIReset.Invoke();
}

void RecoveryUI::Awake() {
    instance_ = this;
}

}  // namespace game
