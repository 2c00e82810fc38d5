#include "app/RewardedProvider.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Time.h"
#include "game/powerups/RecoveredRewardAds.h"

namespace app {

namespace {

// Requests the provider accepted, each with the unscaled time at which it answers true. Shared
// between the hook and the module, so neither outlives what it uses.
struct Pending {
    double due;
    game::RecoveredRewardAds::Answer answer;
};
using PendingList = std::vector<Pending>;

// Answers the accepted requests whose time has come, at the end of each frame.
class DelayedAnswers : public engine::EngineModule {
public:
    explicit DelayedAnswers(std::shared_ptr<PendingList> pending) : pending_(std::move(pending)) {}

    void EndOfFrame() override {
        const double now = engine::Time::unscaledTimeAsDouble();
        PendingList& list = *pending_;
        for (std::size_t i = 0; i < list.size();) {
            if (now < list[i].due) {
                ++i;
                continue;
            }
            // The answer is moved out and its entry erased before the call, because an answer may
            // ask for another advert, which appends to this same list and can move its elements. i
            // stays put, as the next entry has slid into its place.
            game::RecoveredRewardAds::Answer answer = std::move(list[i].answer);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            answer(true);
        }
    }

    // Requests still waiting are dropped without an answer.
    void Shutdown() override { pending_->clear(); }

private:
    std::shared_ptr<PendingList> pending_;
};

}  // namespace

bool ParseRewardedProvider(const std::string& text, RewardedProviderSetting& setting,
                           std::string& error) {
    if (text == "grant") {
        setting = {RewardedProviderSetting::Kind::Grant, 0.0};
        return true;
    }
    if (text == "decline") {
        setting = {RewardedProviderSetting::Kind::Decline, 0.0};
        return true;
    }
    const std::string prefix = "after=";
    // "after=2.5" gives a delay of 2.5 seconds and "after=0" none beyond the end of the frame.
    // Negative, infinite and NaN values fall through to the error, with setting left as it was.
    if (text.compare(0, prefix.size(), prefix) == 0 && text.size() > prefix.size()) {
        const char* start = text.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        const double seconds = std::strtod(start, &end);
        if (errno == 0 && end != start && *end == '\0' && std::isfinite(seconds) &&
            seconds >= 0.0) {
            setting = {RewardedProviderSetting::Kind::After, seconds};
            return true;
        }
    }
    error = "--rewarded needs grant, decline or after=SECONDS, not \"" + text + "\"";
    return false;
}

void InstallRewardedProvider(const RewardedProviderSetting& setting) {
    using game::RecoveredRewardAds;
    switch (setting.kind) {
        case RewardedProviderSetting::Kind::None:
            break;
        case RewardedProviderSetting::Kind::Grant:
            // Returning true says that the request was taken; the outcome itself travels through
            // answer, so Decline below returns true as well.
            RecoveredRewardAds::Show = [](game::RewardedTypes, RecoveredRewardAds::Answer answer) {
                answer(true);
                return true;
            };
            break;
        case RewardedProviderSetting::Kind::Decline:
            RecoveredRewardAds::Show = [](game::RewardedTypes, RecoveredRewardAds::Answer answer) {
                answer(false);
                return true;
            };
            break;
        case RewardedProviderSetting::Kind::After: {
            auto pending = std::make_shared<PendingList>();
            engine::Engine::AddModule(std::make_unique<DelayedAnswers>(pending));
            const double seconds = setting.seconds;
            // The delay is captured by value, since setting is a reference that need not outlast
            // this call.
            RecoveredRewardAds::Show = [pending, seconds](game::RewardedTypes,
                                                          RecoveredRewardAds::Answer answer) {
                pending->push_back(
                    {engine::Time::unscaledTimeAsDouble() + seconds, std::move(answer)});
                return true;
            };
            break;
        }
    }
}

}  // namespace app
