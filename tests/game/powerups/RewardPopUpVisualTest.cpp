// The reward picture's flight to its booster's element: half a second of real time, the last
// matching picture, no target, no image, and a flight started again half way.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/powerups/RewardPopUpVisual.h"
#include "testing/Harness.h"
#include "testing/UiBuilder.h"

using engine::GameObject;
using engine::Vector2;
using game::PowerUpType;
using game::RewardPopUpVisual;

namespace {

// A picture at the canvas centre and an end element 200 x 100 canvas units up and to the right,
// for the magnet; the game clock stopped, so only real time moves the picture.
class RewardFlightTest : public ::testing::Test {
protected:
    // The canvas and both elements exist before the visual is wired to them. The picture is hidden
    // before the one settling frame, so a test that finds it active knows that
    // ShowVisualsAnimation turned it on.
    RewardFlightTest() {
        harness.EmptyScene("Rewards");
        engine::Canvas& canvas = testkit::MakeCanvas("Canvas");
        GameObject& root = canvas.gameObject();
        image = &testkit::AddImage(root, "Reward", testkit::Centered({0, 0}, {80, 80}));
        end = &testkit::AddRect(root, "MagnetEnd", testkit::Centered({200, 100}, {40, 40}));
        visual = GameObject::Create("RewardVisual")->AddComponent<RewardPopUpVisual>();
        visual->rewardImage = image;
        // Two separate textures, so that comparing pointers tells which entry supplied the
        // picture.
        for (int i = 0; i < 2; ++i)
            sprites.push_back(std::make_unique<engine::Texture>(2, 2));
        // The two magnet entries disagree on purpose: the first has the target and sprite 0, the
        // last has no target and sprite 1. A lookup that took both from the same entry would fail
        // one of the checks. The shield entry has a picture but nowhere to fly.
        visual->rewardVisuals = {{PowerUpType::Magnet, end, sprites[0].get()},
                                 {PowerUpType::Shield, nullptr, sprites[0].get()},
                                 {PowerUpType::Magnet, nullptr, sprites[1].get()}};
        image->gameObject().SetActive(false);
        harness.Step(1);
        // The clock is stopped only after the settling frame. From here a flight counted in scaled
        // time would never move.
        engine::Time::SetTimeScale(0.0f);
    }
    // The time scale is global, so it has to go back to 1 or later tests would run with a stopped
    // clock.
    ~RewardFlightTest() override { engine::Time::SetTimeScale(1.0f); }

    // Read from the image itself, in the same centred canvas units as the end element, so a
    // finished flight reads (200, 100).
    Vector2 Position() const {
        return image->GetComponent<engine::RectTransform>()->anchoredPosition();
    }

    testkit::Harness harness;
    engine::Image* image = nullptr;
    engine::RectTransform* end = nullptr;
    RewardPopUpVisual* visual = nullptr;
    std::vector<std::unique_ptr<engine::Texture>> sprites;
    int ended = 0;
};

TEST_F(RewardFlightTest, ThePictureFliesToItsElementInHalfASecondOfRealTime) {
    visual->ShowVisualsAnimation(PowerUpType::Magnet, [this] { ++ended; });
    EXPECT_TRUE(image->gameObject().activeSelf());
    EXPECT_EQ(image->sprite.get(), sprites[1].get()) << "the last matching entry's picture";
    EXPECT_EQ(visual->ReturnDedicatedTransform(PowerUpType::Magnet), end) << "the first entry's";
    // Half of the half second: x should be 200 * 0.5 = 100 and y 100 * 0.5 = 50. One frame at 60 a
    // second covers 200 / 30, about 6.7 units in x and 3.3 in y, which is why the tolerances are 8
    // and 4.
    harness.StepSeconds(0.25);
    // Half way, give or take the frame the flight began on.
    EXPECT_NEAR(Position().x, 100.0f, 8.0f);
    EXPECT_NEAR(Position().y, 50.0f, 4.0f);
    // Now at 0.45 s, just short of the end: neither the callback nor the hiding may come early.
    harness.StepSeconds(0.2);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(image->gameObject().activeSelf());
    // At 0.55 s the flight is over.
    harness.StepSeconds(0.1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(image->gameObject().activeSelf());
    EXPECT_FALSE(visual->running());
    EXPECT_NEAR(Position().x, 200.0f, 0.01f) << "it lands on the element and stays there";
    EXPECT_NEAR(Position().y, 100.0f, 0.01f);
}

TEST_F(RewardFlightTest, WithoutATargetThePictureStaysForHalfASecondAndHides) {
    visual->ShowVisualsAnimation(PowerUpType::Shield, [this] { ++ended; });
    harness.StepSeconds(0.45);
    EXPECT_TRUE(image->gameObject().activeSelf());
    // With no element to fly to, the picture keeps the place it had, the canvas centre.
    EXPECT_EQ(Position(), Vector2(0, 0));
    harness.StepSeconds(0.1);
    EXPECT_FALSE(image->gameObject().activeSelf());
    EXPECT_EQ(ended, 1);
}

TEST_F(RewardFlightTest, WithoutAnImageTheEndEventRunsAtOnce) {
    visual->rewardImage = nullptr;
    visual->ShowVisualsAnimation(PowerUpType::Magnet, [this] { ++ended; });
    // No frame is stepped here, so the callback must have run inside ShowVisualsAnimation itself.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(visual->running());
    visual->ShowVisualsAnimation(PowerUpType::Magnet, nullptr);  // no event: nothing to call
}

TEST_F(RewardFlightTest, AFlightStartedAgainStopsTheFirstAndGoesOnFromWhereItWas) {
    int first = 0;
    visual->ShowVisualsAnimation(PowerUpType::Magnet, [&first] { ++first; });
    harness.StepSeconds(0.25);
    const Vector2 halfWay = Position();
    visual->ShowVisualsAnimation(PowerUpType::Magnet, [this] { ++ended; });
    harness.Step(1);
    // A restart that put the picture back at the centre would read close to 0 here, not beyond the
    // half-way point.
    EXPECT_GT(Position().x, halfWay.x);
    // About 0.32 s into the second flight but 0.57 s after the first began, so a first flight left
    // running would have ended by now.
    harness.StepSeconds(0.3);
    EXPECT_EQ(ended, 0) << "the second flight takes its own half second";
    harness.StepSeconds(0.3);
    EXPECT_EQ(first, 0) << "a stopped flight never ends";
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(Position().x, 200.0f, 0.01f);
}

}  // namespace
