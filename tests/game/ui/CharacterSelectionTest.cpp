// The skins shop and the balls it dresses: what the panel shows for owned, affordable and dear
// skins, what buying and selecting store, and how a ball wears the stored skin.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/session/SaveManager.h"
#include "game/ui/CharacterSelection.h"
#include "game/ui/CharacterSkinSO.h"
#include "game/ui/PlayerSkin.h"
#include "testing/Harness.h"

using engine::GameObject;
using game::CharacterSelection;
using game::SaveManager;

namespace {

// Creates an object under parent and returns it by reference, so calls can be nested to build a
// path.
GameObject& Child(GameObject& parent, const std::string& name) {
    return *GameObject::Create(name, &parent.transform());
}

// A table of three skins costing 0, 50 and 120 coins, each with its own pictures, and a shop
// panel laid out under the paths the shop binds, with a grid of `buttons` skin buttons.
class ShopTest : public ::testing::Test {
protected:
    // Fills the table before any shop exists. The prices are picked so that a balance of 50 buys
    // skin 1 exactly and falls short of skin 2.
    ShopTest() {
        harness.EmptyScene("Shop");
        const char* names[] = {"Sunny", "Peachy", "Tiger"};
        const int prices[] = {0, 50, 120};
        for (int i = 0; i < 3; ++i) {
            // Every skin gets its own texture objects, so comparing pointers is enough to tell
            // which skin is shown or worn.
            textures.push_back(std::make_unique<engine::Texture>(2, 2));
            sprites.push_back(std::make_unique<engine::Texture>(2, 2));
            lids.push_back(std::make_unique<engine::Texture>(2, 2));
            game::CharacterSkinHolder skin;
            skin.characterName = names[i];
            skin.previewTexture = textures.back().get();
            skin.previewSprite = sprites.back().get();
            skin.eyelid = lids.back().get();
            skin.price = prices[i];
            table.characterSkinHolders.push_back(skin);
        }
    }

    // Builds the panel, opens it and runs one frame. The object names form the paths the shop
    // looks up, so renaming one here breaks the binding. Coins and selection that a test wants
    // shown on opening must be stored before this call.
    CharacterSelection& OpenShop(int buttons = 3) {
        panel = GameObject::Create("CustomizationPanel");
        // The panel stays inactive while it is built, so the shop first becomes active with its
        // children in place and its table assigned.
        panel->SetActive(false);
        GameObject& safe = Child(*panel, "SafeArea");
        GameObject& grid = Child(safe, "SkinGrid");
        // The number of buttons may differ from the three skins in the table; one test uses five.
        for (int i = 0; i < buttons; ++i) {
            GameObject& b = Child(grid, "Skin" + std::to_string(i));
            b.AddComponent<engine::Button>();
            Child(b, "SkinIcon").AddComponent<engine::Image>();
            Child(b, "SelectedHighlight").AddComponent<engine::Image>();
        }
        GameObject& preview = Child(safe, "Preview");
        name = Child(preview, "CharacterNameText").AddComponent<engine::Text>();
        GameObject& buy = Child(preview, "BuyOrSelectButton");
        buyButton = buy.AddComponent<engine::Button>();
        price = Child(buy, "PriceText").AddComponent<engine::Text>();
        coinIcon = &Child(buy, "CoinIcon");
        largePreview = Child(preview, "CharacterPreview").AddComponent<engine::Image>();
        GameObject& currency = Child(safe, "Currency");
        coins = Child(Child(currency, "CoinDisplay"), "AmountText").AddComponent<engine::Text>();
        shop = panel->AddComponent<CharacterSelection>();
        shop->characters = &table;
        panel->SetActive(true);
        harness.Step(1);
        return *shop;
    }

    // Invokes the button's listeners directly, with no pointer input involved. The index must be
    // below the number of grid buttons.
    void Click(int skin) {
        shop->characterButtons[static_cast<std::size_t>(skin)]->onClick.Invoke();
    }
    void Buy() { buyButton->onClick.Invoke(); }

    testkit::Harness harness;
    game::CharacterSkinSO table;
    // The table keeps the raw addresses of these textures. Owning them through pointers keeps the
    // addresses valid while the vectors grow.
    std::vector<std::unique_ptr<engine::Texture>> textures, sprites, lids;
    // These point into the panel built by the latest OpenShop call and are null before the first.
    GameObject* panel = nullptr;
    CharacterSelection* shop = nullptr;
    engine::Text* name = nullptr;
    engine::Text* price = nullptr;
    engine::Text* coins = nullptr;
    engine::Button* buyButton = nullptr;
    GameObject* coinIcon = nullptr;
    engine::Image* largePreview = nullptr;
};

TEST_F(ShopTest, AFreshStoreShowsSkinZeroOwnedAndSelected) {
    OpenShop();
    EXPECT_EQ(name->text, "Sunny");
    EXPECT_EQ(price->text, "SELECTED");
    EXPECT_FALSE(coinIcon->activeSelf());
    // The button stays enabled on the skin already selected; it is only disabled for one that
    // cannot be paid for.
    EXPECT_TRUE(buyButton->interactable);
    EXPECT_EQ(largePreview->sprite.get(), sprites[0].get());
    EXPECT_EQ(coins->text, "0");
    ASSERT_EQ(shop->characterButtonImages.size(), 3u);
    // Only the chosen skin's button shows its mark: active for skin 0, inactive for skin 1.
    EXPECT_TRUE(shop->characterButtonImages[0]->gameObject().activeSelf());
    EXPECT_FALSE(shop->characterButtonImages[1]->gameObject().activeSelf());
    EXPECT_EQ(shop->characterButtons[1]
                  ->gameObject()
                  .transform()
                  .Find("SkinIcon")
                  ->gameObject()
                  .GetComponent<engine::Image>()
                  ->sprite.get(),
              sprites[1].get());
}

// Buying a skin that costs exactly the balance spends it all, stores the unlock and selects it;
// a dearer skin cannot be bought and nothing changes.
TEST_F(ShopTest, ASkinIsBoughtWithEnoughCoinsAndRefusedWithout) {
    // 50 coins are too few for skin 2 at 120 and exactly enough for skin 1.
    SaveManager::SetCoins(50);
    OpenShop();
    Click(2);
    EXPECT_EQ(price->text, "120");
    EXPECT_TRUE(coinIcon->activeSelf());
    EXPECT_FALSE(buyButton->interactable);
    // Called directly, past the disabled button, to show that the purchase itself checks the
    // balance and does not depend on the button's state.
    shop->BuyOrSelect();
    EXPECT_EQ(SaveManager::GetCoins(), 50);
    EXPECT_EQ(SaveManager::GetSelectedCharacterKey(), 0);
    // Read from the store and not through the shop, so a flag written by the refused purchase
    // would show.
    EXPECT_EQ(engine::Prefs::GetInt("CharacterUnlocked_2", 0), 0);

    Click(1);
    EXPECT_TRUE(buyButton->interactable);
    Buy();
    // 50 minus the price of 50 leaves 0: a balance equal to the price is enough.
    EXPECT_EQ(SaveManager::GetCoins(), 0);
    EXPECT_EQ(engine::Prefs::GetInt("CharacterUnlocked_1", 0), 1);
    EXPECT_EQ(SaveManager::GetSelectedCharacterKey(), 1);
    EXPECT_EQ(price->text, "SELECTED");
    EXPECT_FALSE(coinIcon->activeSelf());
    EXPECT_EQ(coins->text, "0");
}

TEST_F(ShopTest, AnOwnedSkinIsSelectedWithoutSpendingAndReopeningShowsTheStoredOne) {
    SaveManager::SetCoins(30);
    // Skin 2 is made owned without a purchase. Its price of 120 is above the 30 coins held, so an
    // unchanged balance after selecting proves that ownership skips the price.
    SaveManager::SetCharacterUnlockedKey(2);
    OpenShop();
    Click(2);
    EXPECT_EQ(price->text, "SELECT");
    Buy();
    EXPECT_EQ(price->text, "SELECTED");
    EXPECT_EQ(SaveManager::GetCoins(), 30);
    EXPECT_EQ(SaveManager::GetSelectedCharacterKey(), 2);

    Click(1);  // browsed, not bought
    EXPECT_EQ(name->text, "Peachy");
    // Reopening drops the browsed skin and shows the stored selection again, which is still skin
    // 2.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(name->text, "Tiger");
}

TEST_F(ShopTest, ExtraGridButtonsHaveNoIconAndShowTheLastSkin) {
    // Five buttons for three skins leave buttons 3 and 4 without an entry in the table.
    OpenShop(5);
    const auto icon = [&](int i) {
        return shop->characterButtons[static_cast<std::size_t>(i)]
            ->gameObject()
            .transform()
            .Find("SkinIcon")
            ->gameObject()
            .GetComponent<engine::Image>()
            ->sprite.get();
    };
    EXPECT_EQ(icon(4), nullptr);
    // Index 4 is held to the last entry, so the panel shows skin 2 and reports 2 as the selected
    // character, not 4.
    Click(4);
    EXPECT_EQ(name->text, "Tiger");
    EXPECT_EQ(shop->GetSelectedCharacter(), 2);
}

// A stored selection outside the table is shown and worn as the nearest end of it, and stays
// stored as it was.
TEST_F(ShopTest, AStoredSelectionOutsideTheTableIsClampedButNotRewritten) {
    struct Case {
        int stored;
        const char* shown;
    };
    // With three skins, 7 is shown as index 2 and -3 as index 0. Each pass builds another panel
    // and moves the fixture's pointers to it, so the checks read the shop opened after the write.
    for (const Case c : {Case{7, "Tiger"}, Case{-3, "Sunny"}}) {
        SCOPED_TRACE(c.stored);
        SaveManager::SetSelectedCharacterKey(c.stored);
        OpenShop();
        EXPECT_EQ(name->text, c.shown);
        // Opening the shop must only clamp what it shows; writing the clamped index back would
        // lose the stored one.
        EXPECT_EQ(SaveManager::GetSelectedCharacterKey(), c.stored);
    }
}

// A ball wears the stored skin through its renderers' own property blocks: only those drawn
// with the ball's material, in white under the skin's texture, and its eyelids swap.
TEST_F(ShopTest, BuyingDressesEveryBallEvenAnInactiveOne) {
    engine::Material ballMaterial(engine::ShaderKind::Lit);
    // A colour other than white, so the white found on the body later must come from the property
    // block and not from the material.
    ballMaterial.SetColor(engine::Color(0.9f, 0.7f, 0.1f, 1.0f));
    engine::Material other(engine::ShaderKind::Lit);
    GameObject& ball = *GameObject::Create("Ball");
    auto* skin = ball.AddComponent<game::PlayerSkin>();
    skin->characters = &table;
    skin->previewMaterial = &ballMaterial;
    auto* bodyRenderer = Child(ball, "Body").AddComponent<engine::MeshRenderer>();
    bodyRenderer->SetSharedMaterial(&ballMaterial);
    auto* hat = Child(ball, "Hat").AddComponent<engine::MeshRenderer>();
    // The hat uses a different material, which is what keeps it out of the dressing.
    hat->SetSharedMaterial(&other);
    auto* lid = Child(ball, "Lid").AddComponent<engine::SpriteRenderer>();
    skin->eyelidLeft = lid;
    harness.Step(1);
    engine::MaterialPropertyBlock block;
    bodyRenderer->GetPropertyBlock(block);
    EXPECT_EQ(block.GetTexture("_MainTex"), textures[0].get()) << "dressed on its first frame";
    EXPECT_EQ(block.ResolveColor(ballMaterial.color()), engine::Color::White());

    // The ball is inactive during the purchase, so it can't pick up the new skin from its own
    // frame updates; the purchase has to reach it.
    ball.SetActive(false);
    SaveManager::SetCoins(200);
    OpenShop();
    Click(2);
    Buy();
    bodyRenderer->GetPropertyBlock(block);
    EXPECT_EQ(block.GetTexture("_MainTex"), textures[2].get());
    // The texture is set under both names.
    EXPECT_EQ(block.GetTexture("_BaseMap"), textures[2].get());
    EXPECT_EQ(lid->sprite(), lids[2].get());
    // The same block object is reused: reading the hat has to replace what was read from the body,
    // or the block would not be empty.
    hat->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty()) << "other materials are left alone";
    // Colour and texture go to each renderer's block. Writing to the shared material would change
    // everything else drawn with it.
    EXPECT_EQ(ballMaterial.color(), engine::Color(0.9f, 0.7f, 0.1f, 1.0f))
        << "shared one untouched";

    // A skin without its own texture keeps the one the ball wears.
    table.characterSkinHolders[1].previewTexture = nullptr;
    // Only the key changes here, so the refresh is called by hand. Skin 1 was never bought in this
    // test: the ball wears the stored selection without asking whether it is owned.
    SaveManager::SetSelectedCharacterKey(1);
    skin->RefreshSkin();
    bodyRenderer->GetPropertyBlock(block);
    EXPECT_EQ(block.GetTexture("_MainTex"), textures[2].get());
    // Texture and eyelid are handled separately: the body keeps skin 2's texture while the lid
    // already changes to skin 1's.
    EXPECT_EQ(lid->sprite(), lids[1].get());
}

}  // namespace
