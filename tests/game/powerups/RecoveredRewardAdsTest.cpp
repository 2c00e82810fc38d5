// The rewarded hook: every request is answered at most once, and at once with false when no
// provider can show an advert.
#include <gtest/gtest.h>

#include <vector>

#include "game/powerups/RecoveredRewardAds.h"

using game::RecoveredRewardAds;
using game::RewardedTypes;

namespace {

class RewardAdsTest : public ::testing::Test {
protected:
    ~RewardAdsTest() override { RecoveredRewardAds::Show = nullptr; }

    // Requests kind and records every call of the completion.
    void Ask(RewardedTypes kind = RewardedTypes::ShieldPowerUp) {
        RecoveredRewardAds::Request(kind, [this](bool ok) { answers.push_back(ok); });
    }

    std::vector<bool> answers;
    RecoveredRewardAds::Answer kept;
};

TEST_F(RewardAdsTest, WithoutAProviderTheAnswerIsNoBeforeRequestReturns) {
    Ask();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(RewardAdsTest, AProviderThatCannotShowIsAnsweredNoAndItsLateAnswerIsIgnored) {
    RecoveredRewardAds::Show = [this](RewardedTypes, RecoveredRewardAds::Answer a) {
        kept = a;
        return false;
    };
    Ask();
    EXPECT_EQ(answers, std::vector<bool>{false});
    kept(true);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(RewardAdsTest, AnAcceptedRequestIsAnsweredWhenTheProviderAnswersAndOnlyOnce) {
    RewardedTypes asked = RewardedTypes::None;
    RecoveredRewardAds::Show = [&](RewardedTypes kind, RecoveredRewardAds::Answer a) {
        asked = kind;
        kept = a;
        return true;
    };
    Ask(RewardedTypes::PowerUpPopUp_ThreeInOne);
    EXPECT_EQ(asked, RewardedTypes::PowerUpPopUp_ThreeInOne);
    EXPECT_TRUE(answers.empty()) << "nothing until the provider answers";
    kept(true);
    kept(true);
    kept(false);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

}  // namespace
