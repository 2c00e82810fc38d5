// Tunnels in the sand: a ball is shrunk, held, moved, grown and pushed out along the exit's up
// axis; entries in transit are ignored; a journey that ends early gives the ball back whole.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hazards/TunnelEntrance.h"
#include "game/hazards/TunnelTraveler.h"
#include "tests/game/hazards/HazardFixture.h"

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class TunnelTest : public hazardtest::HazardTest {
protected:
    // A ball above an entrance at the bottom of a dug shaft on the left; the exit stands in a
    // pit on the right and points along +X.
    void Build() {
        ball = &Ball(-2.0f, -2.0f);
        traveler = ball->GetComponent<game::TunnelTraveler>();
        GameObject& in = Make("Entrance", -2.0f, -4.0f);
        auto* trigger = in.AddComponent<engine::BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = Vector3(1.2f, 1.2f, 1.2f);
        entrance = in.AddComponent<game::TunnelEntrance>();
        exitObject = &Make("Exit", 1.5f, -4.0f);
        exitObject->transform().SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, -90.0f));
        entrance->exit = exitObject;
        entrance->shrinkDuration = 0.2f;
        entrance->hiddenDelay = 0.2f;
        entrance->growDuration = 0.2f;
        entrance->minScaleFactor = 0.1f;
        entrance->exitPushForce = 3.0f;
        Begin();
        Dig(-2.0f, -1.5f, -2.0f, -4.5f);
        Pit(2.3f, -4.0f, 1.8f);
        bodies = ball->GetComponentsInChildren<Rigidbody>(false);
    }

    // Steps until the ball is taken; false when it never is.
    bool UntilTaken() {
        for (int i = 0; i < 120; ++i) {
            harness.Step(1);
            if (traveler->InTransit) return true;
        }
        return false;
    }

    bool AllKinematic() const {
        for (const Rigidbody* b : bodies) {
            if (!b->isKinematic) return false;
        }
        return true;
    }
    bool NoneKinematic() const {
        for (const Rigidbody* b : bodies) {
            if (b->isKinematic) return false;
        }
        return true;
    }
    float Scale() const { return ball->transform().localScale().x; }

    GameObject* ball = nullptr;
    game::TunnelTraveler* traveler = nullptr;
    game::TunnelEntrance* entrance = nullptr;
    GameObject* exitObject = nullptr;
    std::vector<Rigidbody*> bodies;
};

TEST_F(TunnelTest, ShrinksHoldsMovesGrowsAndPushesOutAlongTheExitsUp) {
    Build();
    ASSERT_TRUE(UntilTaken());
    const Vector3 taken = ball->transform().position();
    EXPECT_TRUE(AllKinematic());
    harness.Step(6);  // 0.1 s: half way down
    EXPECT_NEAR(Scale(), 0.55f, 0.05f);
    harness.Step(12);  // shrunk, held where it went in
    EXPECT_NEAR(Scale(), 0.1f, 1e-4f);
    EXPECT_LT(Vector3::Distance(ball->transform().position(), taken), 0.01f);
    harness.Step(14);  // past the hold: out at the exit, growing
    const Vector3 mouth = exitObject->transform().position() + Vector3(0.5f, 0.0f, 0.0f);
    EXPECT_LT(Vector3::Distance(ball->transform().position(), mouth), 0.01f);
    EXPECT_GT(Scale(), 0.1f);
    EXPECT_LT(Scale(), 1.0f);
    harness.Step(12);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(NoneKinematic());
    EXPECT_GT(bodies.front()->velocity().x, 1.0f);
    EXPECT_TRUE(traveler->InTransit);
    harness.Step(31);
    EXPECT_FALSE(traveler->InTransit);
    EXPECT_GT(ball->transform().position().x, mouth.x);
}

TEST_F(TunnelTest, AnEntryInTransitIsIgnoredAndAnInactiveExitStillReceives) {
    Build();
    exitObject->SetActive(false);
    // A second tunnel whose mouth is where the first one lets the ball out.
    GameObject& second = Make("Second", 2.0f, -4.0f);
    auto* trigger = second.AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    auto* other = second.AddComponent<game::TunnelEntrance>();
    other->exit = &Make("Far", -2.0f, 5.0f);
    ASSERT_TRUE(UntilTaken());
    harness.Step(60);
    EXPECT_GT(ball->transform().position().x, 1.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

enum class Ending { EntranceDisabled, EntranceDeactivated, EntranceDestroyed, ExitDestroyed };

std::ostream& operator<<(std::ostream& os, Ending e) {
    return os << static_cast<int>(e);
}

class TunnelEndsEarly : public TunnelTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(TunnelEndsEarly, GivesTheBallBackWhole) {
    Build();
    ASSERT_TRUE(UntilTaken());
    harness.Step(6);
    ASSERT_LT(Scale(), 0.9f);
    switch (GetParam()) {
        case Ending::EntranceDisabled:
            entrance->SetEnabled(false);
            break;
        case Ending::EntranceDeactivated:
            entrance->gameObject().SetActive(false);
            break;
        case Ending::EntranceDestroyed:
            engine::Destroy(&entrance->gameObject());
            break;
        case Ending::ExitDestroyed:
            engine::Destroy(exitObject);
            break;
    }
    harness.Step(40);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(NoneKinematic());
    EXPECT_FALSE(traveler->InTransit);
}

INSTANTIATE_TEST_SUITE_P(Endings, TunnelEndsEarly,
                         ::testing::Values(Ending::EntranceDisabled, Ending::EntranceDeactivated,
                                           Ending::EntranceDestroyed, Ending::ExitDestroyed));

}  // namespace
