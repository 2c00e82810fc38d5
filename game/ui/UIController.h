#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The click handlers the gameplay interface's buttons bind to (retry, next, home, skins), and
// the HUD's level label, written on the first frame and after every in-scene reload.
class UIController : public engine::Behaviour {
public:
    engine::Ref<engine::Text> m_GamePlayLevelText;
    engine::Ref<engine::GameObject> tutorialHand;

    // Replays the same level when a game manager exists.
    void LevelFailedRestart();
    void SimpleSceneRestart() { LevelFailedRestart(); }
    void RestartButtonAction() { LevelFailedRestart(); }
    // Stores the next level and reloads when a game manager with a level controller exists.
    void NextLevel();
    void InGameNextBtn() { NextLevel(); }
    void TripleCoinBtn() { NextLevel(); }
    void TripleReward() { NextLevel(); }
    void NextLevelReward() { NextLevel(); }
    // Loads "MainMenu".
    void HomeButtonAction();
    void LevelCompleteHomeBtn() { HomeButtonAction(); }
    // Opens or closes the skins panel.
    void EnableDisableCustomization(bool value);
    void InitilizeUI();
    // The level label reads "LEVEL " and the session's level number.
    void SetLevelText();
    void DisableTutorial();
    // Bound by content, hidden by the wiring; they do nothing.
    void HintBtnClicked() {}
    void HintReward() {}
    void PurchaseNo_Ads(std::string) {}
    void SpawnRewardedPopUp() {}
    void ShowGameOverUI() {}
    void ShowGameOverFAiledUI() {}
    void DisableAllLevelCompleteBtns() {}

    void Start() override;

    static void Reflect(engine::TypeBuilder<UIController>& type);
};

}  // namespace game
