/*
 * Carries out a death in a fixed order: swap the faces, freeze the bodies, fail the level.
 */
#include "game/hazards/CharacterDeath.h"

#include "engine/physics/Rigidbody.h"
#include "game/session/RecoverySession.h"

namespace game {

void CharacterDeath::Kill(engine::GameObject& character,
                          const engine::Ref<engine::GameObject>& simpleFace,
                          const engine::Ref<engine::GameObject>& deadFace) {
    if (engine::GameObject* face = simpleFace.get()) face->SetActive(false);
    if (engine::GameObject* face = deadFace.get()) face->SetActive(true);
    // Once kinematic, the bodies no longer respond to forces, so later pushes leave the character
    // where it died.
    for (engine::Rigidbody* body : character.GetComponentsInParent<engine::Rigidbody>(true))
        body->isKinematic = true;
    RecoverySession::FailLevel();
}

}  // namespace game
