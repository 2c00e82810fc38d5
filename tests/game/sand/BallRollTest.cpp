// A player ball set down at rest in a dug trench rolls to its end, as a player expects: straight
// legs of every slope from 10 degrees up, and trenches running over the lip of a round pit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/sand/PlaneDeformer.h"
#include "testing/Harness.h"
#include "tests/game/ShippedTemplate.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kStroke = 1.4f;
constexpr float kPlayDepth = 2.0f;

struct RollCase {
    const char* name;
    // Slope of the leg below the horizontal, degrees.
    float degrees;
    // Radius of the round pit the leg runs into at its lower end; 0 for a plain leg.
    float pit;
};

class BallRollTest : public ::testing::TestWithParam<RollCase> {
protected:
    BallRollTest() {
        harness.EmptyScene("Roll");
        engine::Physics::Install();
        sand = engine::Instantiate(gametest::ShippedTemplate("templates/sand/SandPlane"));
        deformer = sand->GetComponent<game::PlaneDeformer>();
    }

    testkit::Harness harness;
    GameObject* sand = nullptr;
    game::PlaneDeformer* deformer = nullptr;
};

TEST_P(BallRollTest, ABallAtRestRollsToTheEndOfTheLeg) {
    const RollCase& c = GetParam();
    const float angle = c.degrees * engine::Mathf::Deg2Rad;
    const float length = c.pit > 0.0f ? 3.0f : 5.0f;
    const Vector3 start(-3.0f, 5.5f, 0.0f);
    const Vector3 direction(std::cos(angle), -std::sin(angle), 0.0f);
    const Vector3 end = start + direction * length;
    deformer->DeformAlongLine(start, start, kStroke, 1.0f);
    deformer->DeformAlongLine(start, end, kStroke, 1.0f);
    // The pit's centre lies beyond the leg's end, so the leg meets the pit at its rim.
    const Vector3 pitCentre = end + direction * c.pit;
    if (c.pit > 0.0f) deformer->DeformAlongLine(pitCentre, pitCentre, c.pit, 1.0f);
    harness.Step(1);

    GameObject* ball = engine::Instantiate(gametest::ShippedTemplate("templates/balls/PlayerBall"));
    ball->transform().SetPosition({start.x, start.y, kPlayDepth});
    auto* body = ball->GetComponent<engine::Rigidbody>();
    const double t0 = engine::Time::timeAsDouble();
    double reached = -1.0;
    float best = 0.0f;
    for (int frame = 0; frame < 60 * 20 && reached < 0.0; ++frame) {
        harness.Step(1);
        const Vector3 p = body->position();
        const Vector3 flat(p.x, p.y, 0.0f);
        const float along = Vector3::Dot(flat - start, direction);
        best = std::max(best, along);
        // Past the lip and on its way down into the pit, or at the leg's round end.
        const bool done = c.pit > 0.0f ? along > length + c.pit * 0.7f : along > length - 0.25f;
        if (done) reached = engine::Time::timeAsDouble() - t0;
    }
    std::printf("[ roll ] %-14s reached the end in %.2f s\n", c.name, reached);
    EXPECT_GE(reached, 0.0) << "stalled after " << best << " m of the leg";
}

INSTANTIATE_TEST_SUITE_P(Legs, BallRollTest,
                         ::testing::Values(RollCase{"Leg10", 10, 0}, RollCase{"Leg15", 15, 0},
                                           RollCase{"Leg20", 20, 0}, RollCase{"Leg30", 30, 0},
                                           RollCase{"Leg45", 45, 0}, RollCase{"Pit10", 10, 1.5f},
                                           RollCase{"Pit20", 20, 1.5f}, RollCase{"Pit30", 30, 1.5f},
                                           RollCase{"Pit45", 45, 1.5f}),
                         [](const ::testing::TestParamInfo<RollCase>& param) {
                             return param.param.name;
                         });

}  // namespace
