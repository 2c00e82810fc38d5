#include "game/session/RecoveredLevelFlow.h"

#include "engine/core/Destroy.h"
#include "engine/core/Find.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/input/InputController.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"
#include "game/ui/RecoveryUI.h"

namespace game {

bool RecoveredLevelFlow::loading_ = false;

namespace {

LevelController* ControllerOf(const engine::Ref<GameManager>& manager) {
    GameManager* m = manager.get();
    return m != nullptr ? m->m_LevelController.get() : nullptr;
}

}  // namespace

void RecoveredLevelFlow::Reload() {
    if (loading_) return;
    GameManager* manager = GameManager::instance();
    if (manager == nullptr) manager = engine::FindObjectOfType<GameManager>();
    if (manager == nullptr || !manager->m_LevelController) {
        engine::SceneManager::LoadSceneAsync(RecoverySession::kGameplayScene);
        return;
    }
    loading_ = true;
    RecoveredLevelFlow* flow = manager->gameObject().AddComponent<RecoveredLevelFlow>();
    flow->running_ = true;
    if (!flow->StartRoutine(flow->ReloadLevel(manager))) {
        // An inactive manager cannot run the routine; nothing was reloaded.
        flow->Finish();
    }
}

engine::Routine RecoveredLevelFlow::ReloadLevel(engine::Ref<GameManager> manager) {
    engine::Time::SetTimeScale(1.0f);
    if (LevelController* controller = ControllerOf(manager)) controller->ReleaseCurrentLevel();
    // The old instance is gone at the end of this frame, before the new one is made.
    co_await engine::NextFrame();
    if (LevelController* controller = ControllerOf(manager)) controller->LoadLevel();
    co_await engine::NextFrame();
    if (GameManager* m = manager.get()) {
        if (InputController* input = m->m_InputManager.get()) input->Initlize();
    }
    RecoveryUI::ResetLevelUI();
    Finish();
}

void RecoveredLevelFlow::Finish() {
    if (running_) loading_ = false;
    running_ = false;
    engine::Destroy(this);
}

void RecoveredLevelFlow::OnDisable() {
    // Deactivating the object stops the routine for good, so the reload will never end.
    if (running_ && !gameObject().activeInHierarchy()) Finish();
}

void RecoveredLevelFlow::OnDestroy() {
    // Leaving the scene mid-reload destroys the routine before its last step.
    if (running_) loading_ = false;
    running_ = false;
}

}  // namespace game
