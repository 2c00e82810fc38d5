#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {
template <class T>
class TypeBuilder;
class Material;
class SpriteRenderer;
}  // namespace engine

namespace game {

class CharacterSkinSO;

// Dresses a player ball in the selected skin: white body colour and the skin's texture on the
// ball's body renderers (through a property block, never the shared material), and the skin's
// eyelids. Runs on the ball's first frame and after every buy or select in the shop. Its
// presence also marks the player eaters a level falls back to.
class PlayerSkin : public engine::Behaviour {
public:
    engine::Ref<CharacterSkinSO> characters;
    // Only renderers whose shared material is exactly this one are dressed.
    engine::Ref<engine::Material> previewMaterial;
    engine::Ref<engine::SpriteRenderer> eyelidLeft;
    engine::Ref<engine::SpriteRenderer> eyeLidRight;

    // Dresses the ball in the stored selected skin (clamped to the table); nothing without one.
    void RefreshSkin();
    // The stored selected skin's colour; opaque white without a table.
    engine::Color ReturnSelectedPlayerColor() const;

    void Start() override;

    static void Reflect(engine::TypeBuilder<PlayerSkin>& t);

private:
    engine::MaterialPropertyBlock block_;
};

}  // namespace game
