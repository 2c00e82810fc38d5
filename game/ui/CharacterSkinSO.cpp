/*
 * Registers the fields of the skin records and their table, and turns a skin index into a record
 * by pulling it to the nearest end.
 */
#include "game/ui/CharacterSkinSO.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"

namespace game {

void CharacterSkinHolder::Reflect(engine::TypeBuilder<CharacterSkinHolder>& t) {
    t.Field("characterName", &CharacterSkinHolder::characterName)
        .Field("previewTexture", &CharacterSkinHolder::previewTexture)
        .Field("previewSprite", &CharacterSkinHolder::previewSprite)
        .Field("eyelid", &CharacterSkinHolder::eyelid)
        .Field("price", &CharacterSkinHolder::price)
        .Field("ballColor", &CharacterSkinHolder::ballColor);
}

const CharacterSkinHolder* CharacterSkinSO::Clamped(int index) const {
    if (characterSkinHolders.empty()) return nullptr;
    // The empty check comes first because last would be -1 there. With three skins last is 2, so
    // index 7 gives skin 2 and -1 gives skin 0.
    const int last = static_cast<int>(characterSkinHolders.size()) - 1;
    return &characterSkinHolders[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

void CharacterSkinSO::Reflect(engine::TypeBuilder<CharacterSkinSO>& t) {
    t.Field("characterSkinHolders", &CharacterSkinSO::characterSkinHolders);
}

}  // namespace game
