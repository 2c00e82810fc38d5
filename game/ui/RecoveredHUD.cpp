/*
 * Polls the session and the save in each Update and compares them with the values seen last, so
 * strings are built only on a change.
 */
#include "game/ui/RecoveredHUD.h"

#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/session/RecoverySession.h"
#include "game/session/SaveManager.h"

namespace game {

void RecoveredHUD::Update() {
    const int eaten = RecoverySession::Eaten();
    const int target = RecoverySession::Target();
    if (engine::Text* t = progressText.get();
        t != nullptr && (eaten != eaten_ || target != target_)) {
        t->text = std::to_string(eaten) + " / " + std::to_string(target);
    }
    // The remembered counts start at -1, so a level at 0 of 3 still differs on the first Update
    // and is written as "0 / 3".
    eaten_ = eaten;
    target_ = target;
    const int coins = SaveManager::GetCoins();
    if (engine::Text* t = coinText.get(); t != nullptr && coins != coins_) {
        t->text = std::to_string(coins);
    }
    coins_ = coins;
}

void RecoveredHUD::Reflect(engine::TypeBuilder<RecoveredHUD>& type) {
    type.Field("progressText", &RecoveredHUD::progressText)
        .Field("coinText", &RecoveredHUD::coinText);
}

}  // namespace game
