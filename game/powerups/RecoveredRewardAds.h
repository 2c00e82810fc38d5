#pragma once

#include <functional>

#include "game/powerups/RewardedTypes.h"

namespace game {

// The one way out to an advert provider for every rewarded request, and back. Static; the
// provider installs itself through Show.
class RecoveredRewardAds {
public:
    // Called at most once per request with the outcome: true when the advert was watched to its
    // reward.
    using Answer = std::function<void(bool)>;
    // The provider's hook: returns true when it will show an advert and then calls the answer,
    // at any later time; false when it cannot show one (the answer may then stay uncalled).
    using Provider = std::function<bool(RewardedTypes, Answer)>;

    // Empty unless an advert provider installed one.
    static Provider Show;

    // Asks for a rewarded advert of kind type. completion is called at most once: true when it
    // was watched to its reward, false otherwise; false at once, before Request returns, when no
    // provider is installed or the provider cannot show one. Later answers are ignored.
    static void Request(RewardedTypes type, std::function<void(bool)> completion);
};

}  // namespace game
