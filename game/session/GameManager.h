#pragma once

#include "engine/core/Ref.h"
#include "game/session/GameState.h"
#include "game/session/GenericSingleton.h"

namespace game {

class InputController;
class LevelController;

// The gameplay scene's singleton: on its first frame it has its level controller load the
// stored level and initialises the pointer input.
class GameManager : public GenericSingleton<GameManager> {
public:
    // The scene's level controller; taken from this object on the first frame when unset.
    engine::Ref<LevelController> m_LevelController;
    // The pointer input to initialise once a level exists.
    engine::Ref<InputController> m_InputManager;
    // Dig radius in world metres for the level's default digs; set by the scene (no code
    // default), and clamped where it is used.
    float radiusOfDeformation = 0.0f;

    GameState gameState() const { return gameState_; }

    // Replays the current level in place; delayTime is ignored.
    void DoReplay(float delayTime);
    // Leaves for the main menu (at the end of the frame).
    void MainMenu();

    void Start() override;

    static void Reflect(engine::TypeBuilder<GameManager>& t);

private:
    GameState gameState_ = GameState::GameInit;
};

}  // namespace game
