#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The main menu: wires its buttons when created (play, settings, skins shop, the two closers),
// starts with the settings and skins panels closed, and shows the coin balance once.
class UIMainMenu : public engine::Behaviour {
public:
    engine::Ref<engine::Button> m_PlayButton;
    engine::Ref<engine::Button> m_SettingsButton;
    engine::Ref<engine::Button> m_CharacterSelectionBTN;
    engine::Ref<engine::GameObject> m_SettingsRect;
    engine::Ref<engine::Button> m_SettingsCloseButton;
    engine::Ref<engine::Button> m_CharacterSelectionCloseButton;
    engine::Ref<engine::Text> m_CoinText;

    // Loads "Gameplay".
    void PlayButtonAction();
    void SettingsButtonAction() { SettingsPanelStatus(true); }
    void SettingsCloseButtonAction() { SettingsPanelStatus(false); }
    void CharacterSelectionButtonAction() { CharacterSelectionPanelStatus(true); }
    void CharacterSelectionCloseButtonAction() { CharacterSelectionPanelStatus(false); }
    void SettingsPanelStatus(bool status);
    void CharacterSelectionPanelStatus(bool status);
    // Bound by content, hidden or unused; they do nothing.
    void PurchaseNo_Ads(std::string) {}
    void ShowPrivacyPolicy() {}
    void CheckIfMainMenu() {}

    void Awake() override;

    static void Reflect(engine::TypeBuilder<UIMainMenu>& type);
};

}  // namespace game
