/*
 * Takes the stored skin index through the table's clamp and writes the record onto the ball's
 * eyelids and matching renderers. Start does this once, so a later change of the stored selection
 * shows only after another RefreshSkin call. The colour getter reads the stored index afresh at
 * each call.
 */
#include "game/ui/PlayerSkin.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/session/SaveManager.h"
#include "game/ui/CharacterSkinSO.h"

namespace game {

void PlayerSkin::RefreshSkin() {
    const CharacterSkinSO* table = characters.get();
    const CharacterSkinHolder* skin =
        table != nullptr ? table->Clamped(SaveManager::GetSelectedCharacterKey()) : nullptr;
    if (skin == nullptr) return;
    // The lids take the skin's eyelid even when it is null, unlike the body texture below, which
    // is then left alone.
    for (engine::SpriteRenderer* lid : {eyelidLeft.get(), eyeLidRight.get()}) {
        if (lid != nullptr) lid->SetSprite(skin->eyelid.get());
    }
    const engine::Material* body = previewMaterial.get();
    for (engine::Renderer* renderer : GetComponentsInChildren<engine::Renderer>(true)) {
        if (renderer == nullptr || dynamic_cast<engine::SpriteRenderer*>(renderer) != nullptr) {
            continue;
        }
        // Without a preview material no renderer matches, so only the eyelids change.
        if (body == nullptr || renderer->sharedMaterial() != body) continue;
        // Starting from the renderer's own block keeps the properties set there that the lines
        // below do not write, including its texture when the skin has none.
        renderer->GetPropertyBlock(block_);
        // Both names the ball shaders may read the main colour and texture under.
        block_.SetColor("_Color", engine::Color::White());
        block_.SetColor("_BaseColor", engine::Color::White());
        if (engine::Texture* texture = skin->previewTexture.get()) {
            block_.SetTexture("_MainTex", texture);
            block_.SetTexture("_BaseMap", texture);
        }
        renderer->SetPropertyBlock(block_);
    }
}

engine::Color PlayerSkin::ReturnSelectedPlayerColor() const {
    const CharacterSkinSO* table = characters.get();
    const CharacterSkinHolder* skin =
        table != nullptr ? table->Clamped(SaveManager::GetSelectedCharacterKey()) : nullptr;
    return skin != nullptr ? skin->ballColor : engine::Color::White();
}

void PlayerSkin::Start() {
    RefreshSkin();
}

void PlayerSkin::Reflect(engine::TypeBuilder<PlayerSkin>& t) {
    t.Field("characters", &PlayerSkin::characters)
        .Field("previewMaterial", &PlayerSkin::previewMaterial)
        .Field("eyelidLeft", &PlayerSkin::eyelidLeft)
        .Field("eyeLidRight", &PlayerSkin::eyeLidRight);
}

}  // namespace game
