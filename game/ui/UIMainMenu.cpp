/*
 * Connects the main menu's buttons to its panels and to the gameplay scene. Awake attaches a
 * listener to each assigned button, closes both panels and writes the coin text. From then on a
 * click runs a small action method, which loads the scene or passes true or false to one of the
 * two panel methods. The settings panel is an object this menu switches itself, while the skins
 * panel belongs to RecoveryUI.
 */
#include "game/ui/UIMainMenu.h"

#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/session/SaveManager.h"
#include "game/ui/RecoveryUI.h"

namespace game {

void UIMainMenu::PlayButtonAction() {
    engine::SceneManager::LoadScene("Gameplay");
}

void UIMainMenu::SettingsPanelStatus(bool status) {
    if (engine::GameObject* panel = m_SettingsRect.get()) panel->SetActive(status);
}

void UIMainMenu::CharacterSelectionPanelStatus(bool status) {
    // Goes through RecoveryUI instead of switching an object here, because opening and closing
    // this panel also changes the time scale.
    RecoveryUI::SetCustomization(status);
}

void UIMainMenu::Awake() {
    // Each row pairs a button field with the method its click runs. The rows point at the Ref
    // members themselves, and the table is needed only until the loop ends.
    const std::pair<engine::Ref<engine::Button>*, void (UIMainMenu::*)()> wiring[] = {
        {&m_PlayButton, &UIMainMenu::PlayButtonAction},
        {&m_SettingsButton, &UIMainMenu::SettingsButtonAction},
        {&m_CharacterSelectionBTN, &UIMainMenu::CharacterSelectionButtonAction},
        {&m_SettingsCloseButton, &UIMainMenu::SettingsCloseButtonAction},
        {&m_CharacterSelectionCloseButton, &UIMainMenu::CharacterSelectionCloseButtonAction},
    };
    for (const auto& [button, action] : wiring) {
        engine::Button* b = button->get();
        // An unassigned button is skipped, and the remaining rows are still wired.
        if (b == nullptr) continue;
        engine::Ref<UIMainMenu> self(this);
        // The init-capture copies the method pointer out of the structured binding, so the
        // listener does not depend on the table, which is gone by the time a click arrives.
        b->onClick.AddListener([self, action = action] {
            if (UIMainMenu* menu = self.get()) (menu->*action)();
        });
    }
    // Closes both panels whatever state content left them in, so the skins panel gets a close
    // request even if it was never opened.
    SettingsPanelStatus(false);
    CharacterSelectionPanelStatus(false);
    if (engine::Text* t = m_CoinText.get()) t->text = std::to_string(SaveManager::GetCoins());
}

void UIMainMenu::Reflect(engine::TypeBuilder<UIMainMenu>& type) {
    // The methods are registered by name as well as wired in Awake, so content can refer to them;
    // a renamed string would no longer match.
    type.Field("m_PlayButton", &UIMainMenu::m_PlayButton)
        .Field("m_SettingsButton", &UIMainMenu::m_SettingsButton)
        .Field("m_CharacterSelectionBTN", &UIMainMenu::m_CharacterSelectionBTN)
        .Field("m_SettingsRect", &UIMainMenu::m_SettingsRect)
        .Field("m_SettingsCloseButton", &UIMainMenu::m_SettingsCloseButton)
        .Field("m_CharacterSelectionCloseButton", &UIMainMenu::m_CharacterSelectionCloseButton)
        .Field("m_CoinText", &UIMainMenu::m_CoinText)
        .Method("PlayButtonAction", &UIMainMenu::PlayButtonAction)
        .Method("SettingsButtonAction", &UIMainMenu::SettingsButtonAction)
        .Method("SettingsCloseButtonAction", &UIMainMenu::SettingsCloseButtonAction)
        .Method("CharacterSelectionButtonAction", &UIMainMenu::CharacterSelectionButtonAction)
        .Method("CharacterSelectionCloseButtonAction",
                &UIMainMenu::CharacterSelectionCloseButtonAction)
        .Method("SettingsPanelStatus", &UIMainMenu::SettingsPanelStatus)
        .Method("CharacterSelectionPanelStatus", &UIMainMenu::CharacterSelectionPanelStatus)
        .Method("PurchaseNo_Ads", &UIMainMenu::PurchaseNo_Ads)
        .Method("ShowPrivacyPolicy", &UIMainMenu::ShowPrivacyPolicy)
        .Method("CheckIfMainMenu", &UIMainMenu::CheckIfMainMenu);
}

}  // namespace game
