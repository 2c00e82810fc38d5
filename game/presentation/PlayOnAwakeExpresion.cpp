/*
 * Restarts a chosen animator state on every enable, looking up the animator on its own object if
 * none is set.
 */
#include "game/presentation/PlayOnAwakeExpresion.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

namespace game {

void PlayOnAwakeExpresion::OnEnable() {
    if (!anim) anim = GetComponent<engine::Animator>();
    engine::Animator* a = anim.get();
    if (a == nullptr || !a->hasController() || animationHashName.empty()) return;
    const int state = engine::Animator::StringToHash(animationHashName);
    // The state is checked first, so a name that layer 0 lacks leaves the animator as it was.
    if (a->HasState(0, state)) a->Play(state, 0, 0.0f);
}

void PlayOnAwakeExpresion::Reflect(engine::TypeBuilder<PlayOnAwakeExpresion>& t) {
    t.Field("anim", &PlayOnAwakeExpresion::anim)
        .Field("animationHashName", &PlayOnAwakeExpresion::animationHashName);
}

}  // namespace game
