#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

// What the death of a player ball or an enemy does, shared by their receivers.
class CharacterDeath {
public:
    CharacterDeath() = delete;

    // Hides simpleFace and shows deadFace (each when set), makes kinematic every body on the
    // character's object and its ancestors, and fails the level (which a complete level
    // ignores).
    static void Kill(engine::GameObject& character,
                     const engine::Ref<engine::GameObject>& simpleFace,
                     const engine::Ref<engine::GameObject>& deadFace);
};

}  // namespace game
