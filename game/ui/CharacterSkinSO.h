#pragma once

#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// One ball skin of the shop.
struct CharacterSkinHolder {
    // The name the shop shows.
    std::string characterName;
    // Put on the ball's body; null keeps the texture the ball already wears.
    engine::Ref<engine::Texture> previewTexture;
    // The shop's picture of the skin.
    engine::Ref<engine::Texture> previewSprite;
    // The ball's eyelids and the shop preview's.
    engine::Ref<engine::Texture> eyelid;
    // In coins.
    int price = 0;
    engine::Color ballColor = engine::Color::White();

    static void Reflect(engine::TypeBuilder<CharacterSkinHolder>& t);
};

// The table of ball skins; the index of a skin is used everywhere (selection, unlock keys, shop
// buttons). Skin 0 is always owned.
class CharacterSkinSO : public engine::DataAsset {
public:
    std::vector<CharacterSkinHolder> characterSkinHolders;

    // The skin at index clamped to the table; null for an empty table.
    const CharacterSkinHolder* Clamped(int index) const;

    static void Reflect(engine::TypeBuilder<CharacterSkinSO>& t);
};

}  // namespace game
