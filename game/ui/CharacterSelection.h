#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Button;
class Image;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace game {

struct CharacterSkinHolder;
class CharacterSkinSO;

// The skins shop panel: shows one skin at a time (name, large preview, eyelids, price or
// selection) and buys or selects it. It finds its widgets by fixed child paths below
// "SafeArea"; its first Update wires the grid and the buy button and shows the stored
// selection, and every later enabling shows the stored selection again.
class CharacterSelection : public engine::Behaviour {
public:
    engine::Ref<CharacterSkinSO> characters;
    // The preview's eyelids; may be empty.
    engine::Ref<engine::SpriteRenderer> eyeLidLeft;
    engine::Ref<engine::SpriteRenderer> eyeLidRight;

    // Bound by path.
    engine::Ref<engine::Text> characterNameText;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::GameObject> coinImg;
    std::vector<engine::Ref<engine::Button>> characterButtons;
    std::vector<engine::Ref<engine::Image>> characterButtonImages;
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Image> largePreview;

    // Binds the widgets by their paths below "SafeArea"; safe to call again. A path that is
    // not there leaves its field null.
    void BindRecoveredUI();
    // Shows the stored selected skin.
    void LoadData();
    // Shows skin index (clamped to the table); nothing without a table.
    void ShowCharacter(int index);
    void SelectCharacter(int index) { ShowCharacter(index); }
    // Buys the shown skin when it is locked and affordable, then selects it and dresses every
    // player ball; nothing at all when a locked skin is too dear.
    void BuyOrSelect();
    // Skin 0, or a skin whose unlock is stored.
    static bool IsCharacterUnlocked(int index);
    // Stores max(amount, 0) coins and shows the skin again.
    void SetCoins(int amount);
    int GetSelectedCharacter() const { return selectedIndex_; }
    // The shown skin; an empty record without a table.
    CharacterSkinHolder GetSelectedCharacterData() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<CharacterSelection>& t);

private:
    void FirstFrame();

    int selectedIndex_ = 0;
    bool initialized_ = false;
};

}  // namespace game
