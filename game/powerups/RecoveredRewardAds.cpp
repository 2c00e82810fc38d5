/*
 * Passes a rewarded request to the installed provider and funnels its outcome, immediate or late,
 * through one shared record so that the completion runs at most once.
 */
#include "game/powerups/RecoveredRewardAds.h"

#include <memory>
#include <utility>

namespace game {

RecoveredRewardAds::Provider RecoveredRewardAds::Show;

void RecoveredRewardAds::Request(RewardedTypes type, std::function<void(bool)> completion) {
    struct Once {
        std::function<void(bool)> completion;
        bool answered = false;
    };
    // Shared, because the provider may keep the answer beyond this call.
    auto once = std::make_shared<Once>();
    once->completion = std::move(completion);
    Answer answer = [once](bool success) {
        if (once->answered) return;
        // Set before the call, so an answer given from inside the completion is already ignored.
        once->answered = true;
        if (once->completion) once->completion(success);
    };
    if (!Show || !Show(type, answer)) answer(false);
}

}  // namespace game
