/*
 * Starts the gameplay scene and offers replay and menu as methods that can be called by name.
 * Start relies on the base's Awake having settled which instance lives; it then loads the level
 * before it initialises the input.
 */
#include "game/session/GameManager.h"

#include "engine/core/SceneManager.h"
#include "game/input/InputController.h"
#include "game/session/LevelController.h"
#include "game/session/RecoveredLevelFlow.h"

namespace game {

void GameManager::DoReplay(float delayTime) {
    (void)delayTime;
    RecoveredLevelFlow::Reload();
}

void GameManager::MainMenu() {
    engine::SceneManager::LoadScene("MainMenu");
}

void GameManager::Start() {
    // A duplicate destroys itself at the end of this frame; it must not build a level first.
    if (!IsInstance()) return;
    // A reference set in the scene wins over the component on this object.
    if (!m_LevelController) m_LevelController = GetComponent<LevelController>();
    if (LevelController* controller = m_LevelController.get()) controller->LoadLevel();
    if (InputController* input = m_InputManager.get()) input->Initlize();
    // Reached even when the controller or the input is absent.
    gameState_ = GameState::GameStart;
}

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    ReflectSingleton(t);
    t.Field("m_LevelController", &GameManager::m_LevelController)
        .Field("m_InputManager", &GameManager::m_InputManager)
        .Field("radiusOfDeformation", &GameManager::radiusOfDeformation)
        .Method("DoReplay", &GameManager::DoReplay)
        .Method("MainMenu", &GameManager::MainMenu);
}

}  // namespace game
