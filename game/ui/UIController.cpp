/*
 * Turns clicks on the gameplay interface into calls on the session, scene and skins-panel code,
 * and writes the level label. Replaying goes to RecoveredLevelFlow, advancing goes to the level
 * controller reached through GameManager, and the skins panel is handed to RecoveryUI. The class
 * keeps no state of its own beyond two optional references, so its handlers can run in any order.
 */
#include "game/ui/UIController.h"

#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoveredLevelFlow.h"
#include "game/session/RecoverySession.h"
#include "game/ui/RecoveryUI.h"

namespace game {

void UIController::LevelFailedRestart() {
    if (GameManager::instance() != nullptr) RecoveredLevelFlow::Reload();
}

void UIController::NextLevel() {
    GameManager* manager = GameManager::instance();
    // The manager is tested before its controller reference is read; if either is missing, levels
    // is null and the click has no effect.
    LevelController* levels = manager != nullptr ? manager->m_LevelController.get() : nullptr;
    if (levels != nullptr) levels->UnlockLevel();
}

void UIController::HomeButtonAction() {
    engine::SceneManager::LoadScene("MainMenu");
}

void UIController::EnableDisableCustomization(bool value) {
    RecoveryUI::SetCustomization(value);
}

// Does the same two steps as Start, so the label and the hand can be brought back to their opening
// state on a component that has already started.
void UIController::InitilizeUI() {
    SetLevelText();
    DisableTutorial();
}

void UIController::SetLevelText() {
    // The label is optional. With a level number of 3 it reads "LEVEL 3".
    if (engine::Text* t = m_GamePlayLevelText.get())
        t->text = "LEVEL " + std::to_string(RecoverySession::LevelNumber());
}

void UIController::DisableTutorial() {
    // Nothing in this class shows the hand again.
    if (engine::GameObject* hand = tutorialHand.get()) hand->SetActive(false);
}

void UIController::Start() {
    SetLevelText();
    DisableTutorial();
}

void UIController::Reflect(engine::TypeBuilder<UIController>& type) {
    // The strings are the names content binds to, so odd spellings such as "InitilizeUI" must stay
    // even if the C++ method is renamed. The empty handlers are registered too, so that content
    // naming them still finds a method.
    type.Field("m_GamePlayLevelText", &UIController::m_GamePlayLevelText)
        .Field("tutorialHand", &UIController::tutorialHand)
        .Method("LevelFailedRestart", &UIController::LevelFailedRestart)
        .Method("SimpleSceneRestart", &UIController::SimpleSceneRestart)
        .Method("RestartButtonAction", &UIController::RestartButtonAction)
        .Method("NextLevel", &UIController::NextLevel)
        .Method("InGameNextBtn", &UIController::InGameNextBtn)
        .Method("TripleCoinBtn", &UIController::TripleCoinBtn)
        .Method("TripleReward", &UIController::TripleReward)
        .Method("NextLevelReward", &UIController::NextLevelReward)
        .Method("HomeButtonAction", &UIController::HomeButtonAction)
        .Method("LevelCompleteHomeBtn", &UIController::LevelCompleteHomeBtn)
        .Method("EnableDisableCustomization", &UIController::EnableDisableCustomization)
        .Method("InitilizeUI", &UIController::InitilizeUI)
        .Method("SetLevelText", &UIController::SetLevelText)
        .Method("DisableTutorial", &UIController::DisableTutorial)
        .Method("HintBtnClicked", &UIController::HintBtnClicked)
        .Method("HintReward", &UIController::HintReward)
        .Method("PurchaseNo_Ads", &UIController::PurchaseNo_Ads)
        .Method("SpawnRewardedPopUp", &UIController::SpawnRewardedPopUp)
        .Method("ShowGameOverUI", &UIController::ShowGameOverUI)
        .Method("ShowGameOverFAiledUI", &UIController::ShowGameOverFAiledUI)
        .Method("DisableAllLevelCompleteBtns", &UIController::DisableAllLevelCompleteBtns);
}

}  // namespace game
