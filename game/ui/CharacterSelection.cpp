/*
 * Runs the skin shop: it finds its widgets by path under SafeArea, shows one skin at a time and
 * buys or selects it. Binding happens in Awake and again on the first Update, which also adds the
 * click handlers and loads the saved selection. Clicks lead to ShowCharacter or BuyOrSelect, and a
 * completed purchase or selection ends in a redraw from the saved coins and unlock flags.
 * selectedIndex_ is the skin on view, which can differ from the one saved as worn.
 */
#include "game/ui/CharacterSelection.h"

#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Find.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/session/SaveManager.h"
#include "game/ui/CharacterSkinSO.h"
#include "game/ui/PlayerSkin.h"
#include "game/ui/RecoveryUI.h"

namespace game {

namespace {

// Gives null when either the path or the component is missing; the users of the bound widgets test
// for that, so an incomplete layout loses only the parts it lacks.
template <class T>
T* ComponentAt(engine::Transform& root, const char* path) {
    engine::Transform* t = root.Find(path);
    return t != nullptr ? t->gameObject().GetComponent<T>() : nullptr;
}

void Deactivate(engine::Transform& root, const char* path) {
    if (engine::Transform* t = root.Find(path)) t->gameObject().SetActive(false);
}

}  // namespace

void CharacterSelection::BindRecoveredUI() {
    engine::Transform* safe = transform().Find("SafeArea");
    if (safe == nullptr) return;
    if (engine::Transform* grid = safe->Find("SkinGrid")) {
        const std::size_t count = grid->childCount();
        // Both lists get one entry per grid child, so entry i stands for child i and skin i. A
        // child without the component leaves a null entry and does not shift the others.
        characterButtons.assign(count, {});
        characterButtonImages.assign(count, {});
        const CharacterSkinSO* table = characters.get();
        for (std::size_t i = 0; i < count; ++i) {
            engine::Transform& child = grid->GetChild(i);
            characterButtons[i] = child.gameObject().GetComponent<engine::Button>();
            engine::Image* icon = ComponentAt<engine::Image>(child, "SkinIcon");
            // The grid may have more children than the table has skins; the extra ones keep the
            // icon they had.
            if (icon != nullptr && table != nullptr && i < table->characterSkinHolders.size())
                icon->sprite = table->characterSkinHolders[i].previewSprite;
            characterButtonImages[i] = ComponentAt<engine::Image>(child, "SelectedHighlight");
        }
    }
    characterNameText = ComponentAt<engine::Text>(*safe, "Preview/CharacterNameText");
    coinText = ComponentAt<engine::Text>(*safe, "Currency/CoinDisplay/AmountText");
    buyButton = ComponentAt<engine::Button>(*safe, "Preview/BuyOrSelectButton");
    price = ComponentAt<engine::Text>(*safe, "Preview/BuyOrSelectButton/PriceText");
    engine::Transform* coin = safe->Find("Preview/BuyOrSelectButton/CoinIcon");
    coinImg = coin != nullptr ? &coin->gameObject() : nullptr;
    largePreview = ComponentAt<engine::Image>(*safe, "Preview/CharacterPreview");
    Deactivate(*safe, "RawImage");
    Deactivate(*safe, "PlayerBall (1)");
    Deactivate(*safe, "Player 1");
    if (engine::Button* close = ComponentAt<engine::Button>(*safe, "CloseButton")) {
        // Binding runs twice, so a fresh event keeps the close action from being added twice. It
        // also drops listeners bound earlier.
        close->onClick = engine::PersistentEvent();
        close->onClick.AddListener([] { RecoveryUI::SetCustomization(false); });
    }
}

void CharacterSelection::Awake() {
    BindRecoveredUI();
}

void CharacterSelection::FirstFrame() {
    BindRecoveredUI();
    // The handlers hold a Ref and test it on each click, since a button's event could outlive this
    // component and a bare this would then dangle.
    const engine::Ref<CharacterSelection> self(this);
    for (std::size_t i = 0; i < characterButtons.size(); ++i) {
        engine::Button* button = characterButtons[i].get();
        if (button == nullptr) continue;
        const int index = static_cast<int>(i);
        // Added to the button's existing event without clearing it, so a second run of FirstFrame
        // would double each handler; initialized_ prevents that.
        button->onClick.AddListener([self, index] {
            if (CharacterSelection* shop = self.get()) shop->ShowCharacter(index);
        });
    }
    if (engine::Button* buy = buyButton.get()) {
        // The event is replaced, because a listener already bound to it would run beside this one
        // on the same click.
        buy->onClick = engine::PersistentEvent();
        buy->onClick.AddListener([self] {
            if (CharacterSelection* shop = self.get()) shop->BuyOrSelect();
        });
    }
    initialized_ = true;
    LoadData();
}

void CharacterSelection::Update() {
    if (!initialized_) FirstFrame();
}

void CharacterSelection::OnEnable() {
    // Before the first Update there is nothing to do, as FirstFrame loads the data itself. Later
    // enables return from a skin that was only viewed to the saved one and pick up a changed coin
    // balance.
    if (initialized_) LoadData();
}

void CharacterSelection::LoadData() {
    selectedIndex_ = SaveManager::GetSelectedCharacterKey();
    ShowCharacter(selectedIndex_);
}

bool CharacterSelection::IsCharacterUnlocked(int index) {
    return index == 0 || SaveManager::GetCharacterUnlockedKey(index) == 1;
}

void CharacterSelection::ShowCharacter(int index) {
    const CharacterSkinSO* table = characters.get();
    if (table == nullptr || table->characterSkinHolders.empty()) return;
    const int last = static_cast<int>(table->characterSkinHolders.size()) - 1;
    // With 5 skins, -1 becomes 0 and 9 becomes 4. The table is known to hold at least one skin
    // here, so last is never negative.
    selectedIndex_ = index < 0 ? 0 : (index > last ? last : index);
    const CharacterSkinHolder& skin = *table->Clamped(selectedIndex_);
    const bool unlocked = IsCharacterUnlocked(selectedIndex_);
    const int coins = SaveManager::GetCoins();
    if (engine::Text* name = characterNameText.get()) name->SetText(skin.characterName);
    if (engine::Text* label = coinText.get()) label->SetText(std::to_string(coins));
    if (engine::Text* label = price.get()) {
        if (unlocked) {
            // An owned skin reads "SELECTED" only if it is the one saved as worn; a locked skin
            // shows its price and the coin icon instead.
            label->SetText(SaveManager::GetSelectedCharacterKey() == selectedIndex_ ? "SELECTED"
                                                                                    : "SELECT");
        } else {
            label->SetText(std::to_string(skin.price));
        }
    }
    if (engine::GameObject* coin = coinImg.get()) coin->SetActive(!unlocked);
    if (engine::Image* preview = largePreview.get()) {
        preview->gameObject().SetActive(true);
        preview->SetEnabled(true);
        preview->sprite = skin.previewSprite;
        preview->color = engine::Color::White();
        preview->preserveAspect = true;
    }
    for (engine::SpriteRenderer* lid : {eyeLidLeft.get(), eyeLidRight.get()}) {
        if (lid != nullptr) lid->SetSprite(skin.eyelid.get());
    }
    if (engine::Button* buy = buyButton.get())
        buy->SetInteractable(unlocked || coins >= skin.price);
    // The highlight follows the skin on view, not the one saved as worn.
    for (std::size_t i = 0; i < characterButtonImages.size(); ++i) {
        if (engine::Image* highlight = characterButtonImages[i].get())
            highlight->gameObject().SetActive(static_cast<int>(i) == selectedIndex_);
    }
}

void CharacterSelection::BuyOrSelect() {
    const CharacterSkinSO* table = characters.get();
    if (table == nullptr || table->characterSkinHolders.empty()) return;
    const int i = selectedIndex_;
    const CharacterSkinHolder& skin = *table->Clamped(i);
    if (!IsCharacterUnlocked(i)) {
        const int coins = SaveManager::GetCoins();
        // Tested here as well as in the button's state, because the method is also registered by
        // name in Reflect and the balance may have changed since the last redraw.
        if (coins < skin.price) return;
        // With 250 coins and a price of 100, 150 remain. A skin already unlocked skips this block,
        // so choosing it again costs nothing.
        SaveManager::SetCoins(coins - skin.price);
        SaveManager::SetCharacterUnlockedKey(i);
    }
    // Saved before the redraw, because ShowCharacter reads it back to choose between "SELECTED"
    // and "SELECT".
    SaveManager::SetSelectedCharacterKey(i);
    ShowCharacter(i);
    // Inactive objects are included, so a hidden PlayerSkin is refreshed too.
    for (PlayerSkin* ball : engine::FindObjectsOfType<PlayerSkin>(true))
        ball->RefreshSkin();
}

void CharacterSelection::SetCoins(int amount) {
    // A negative amount is stored as 0. The redraw afterwards updates the coin label and whether
    // the skin on view can be bought.
    SaveManager::SetCoins(amount < 0 ? 0 : amount);
    ShowCharacter(selectedIndex_);
}

// Returns a copy of the skin on view, which need not be owned or worn; without a table, or with no
// skin to give, the copy is a default holder.
CharacterSkinHolder CharacterSelection::GetSelectedCharacterData() const {
    const CharacterSkinSO* table = characters.get();
    const CharacterSkinHolder* skin = table != nullptr ? table->Clamped(selectedIndex_) : nullptr;
    return skin != nullptr ? *skin : CharacterSkinHolder{};
}

// The quoted names are the ones the members are registered under, so a changed string breaks
// whatever looks them up by the old one.
void CharacterSelection::Reflect(engine::TypeBuilder<CharacterSelection>& t) {
    t.Field("characters", &CharacterSelection::characters)
        .Field("eyeLidLeft", &CharacterSelection::eyeLidLeft)
        .Field("eyeLidRight", &CharacterSelection::eyeLidRight)
        .Method("BuyOrSelect", &CharacterSelection::BuyOrSelect)
        .Method("ShowCharacter", &CharacterSelection::ShowCharacter)
        .Method("SelectCharacter", &CharacterSelection::SelectCharacter)
        .Method("SetCoins", &CharacterSelection::SetCoins);
}

}  // namespace game
