// Quiet steps: once every body has slept for two steps the world is not stepped, and whatever
// wakes a body then must give what stepping every time gives. Each case settles a small scene
// until it sleeps, wakes it one way, and compares the run with quiet steps skipped against the
// same run stepped throughout, bit for bit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SpringJoint.h"
#include "testing/SandGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

// The scene each case starts from, asleep: two balls and a box on a floor, a ball on the box, a
// static trigger off to the side touching nothing.
struct Scene {
    engine::BoxCollider* floor = nullptr;
    Rigidbody* ball = nullptr;
    Rigidbody* other = nullptr;
    Rigidbody* box = nullptr;
    Rigidbody* onBox = nullptr;
    Listener* ballEvents = nullptr;
    Listener* triggerEvents = nullptr;
    std::vector<Listener*> listeners;
};

struct WakeCase {
    const char* name;
    // Called once when the scene sleeps; returns what runs before each later fixed step (or an
    // empty function).
    std::function<std::function<void(int)>(Scene&)> wake;
};

// What a run comes to: every body's pose, speed and sleep, every listener's counts.
struct Outcome {
    std::vector<float> values;
    std::vector<int> counts;
    std::uint64_t simulatedWhileAsleep = 0;
};

class StepProbe : public engine::Behaviour {
public:
    std::function<void(int)> each;
    int step = 0;
    void FixedUpdate() override {
        if (each) each(step++);
    }
};

Listener& Listen(GameObject& go, Scene& s) {
    auto* l = go.AddComponent<Listener>();
    s.listeners.push_back(l);
    return *l;
}

Outcome RunCase(const WakeCase& c, bool skipQuiet) {
    testkit::EngineHarness h;
    h.EmptyScene();
    engine::Physics::Install();
    engine::PhysicsWorld& world = *engine::PhysicsWorld::Current();
    world.SkipQuietSteps(skipQuiet);
    Scene s;
    s.floor = &PhysicsTest::Box({0, -0.5f, 0}, {30, 1, 4});
    s.ball = &PhysicsTest::Ball({0, 0.5f, 0});
    s.ballEvents = &Listen(s.ball->gameObject(), s);
    s.other = &PhysicsTest::Ball({3, 0.5f, 0});
    Listen(s.other->gameObject(), s);
    engine::BoxCollider& box = PhysicsTest::Box({-3, 0.5f, 0}, {1, 1, 1});
    s.box = box.gameObject().AddComponent<Rigidbody>();
    s.box->constraints = kPlanar;
    Listen(box.gameObject(), s);
    s.onBox = &PhysicsTest::Ball({-3, 1.5f, 0}, 0.4f);
    Listen(s.onBox->gameObject(), s);
    engine::BoxCollider& trigger = PhysicsTest::Box({10, 5, 0}, {1, 1, 1}, 0, true, "Trigger");
    s.triggerEvents = &Listen(trigger.gameObject(), s);
    auto* probe = h.Create("Probe").AddComponent<StepProbe>();

    h.StepSeconds(4.0);
    const std::uint64_t before = world.simulatedSteps();
    h.StepSeconds(0.5);
    Outcome out;
    out.simulatedWhileAsleep = world.simulatedSteps() - before;
    probe->each = c.wake(s);
    h.StepSeconds(2.5);

    for (Rigidbody* rb : {s.ball, s.other, s.box, s.onBox}) {
        if (rb == nullptr) continue;
        const Vector3 p = rb->position();
        const Vector3 v = rb->velocity();
        out.values.insert(out.values.end(), {p.x, p.y, p.z, v.x, v.y, v.z});
        out.counts.push_back(rb->IsSleeping() ? 1 : 0);
    }
    for (const Listener* l : s.listeners) {
        out.counts.push_back(l->collisionEnters);
        out.counts.push_back(l->triggerEnters);
    }
    return out;
}

const WakeCase kCases[] = {
    {"PoseWrite",
     [](Scene& s) {
         s.ball->transform().SetPosition({0.2f, 3, 0});
         return std::function<void(int)>();
     }},
    {"Force",
     [](Scene& s) {
         s.ball->AddForce({150, 0, 0});
         return std::function<void(int)>();
     }},
    {"Velocity",
     [](Scene& s) {
         s.ball->SetVelocity({-2, 1, 0});
         return std::function<void(int)>();
     }},
    {"WakeUp",
     [](Scene& s) {
         s.onBox->WakeUp();
         return std::function<void(int)>();
     }},
    {"KinematicMove",
     [](Scene&) {
         GameObject& pusher = *GameObject::Create("Pusher");
         pusher.transform().SetPosition({-1.2f, 0.6f, 0});
         pusher.AddComponent<engine::BoxCollider>();
         Rigidbody* kinematic = pusher.AddComponent<Rigidbody>();
         kinematic->isKinematic = true;
         return std::function<void(int)>([kinematic](int step) {
             if (step < 60) kinematic->MovePosition(kinematic->position() + Vector3(0.03f, 0, 0));
         });
     }},
    {"NewBody",
     [](Scene&) {
         PhysicsTest::Ball({0.1f, 2.5f, 0}, 0.3f);
         return std::function<void(int)>();
     }},
    {"RemovedBody",
     [](Scene& s) {
         engine::DestroyImmediate(&s.box->gameObject());
         s.box = nullptr;
         s.listeners.erase(s.listeners.begin() + 2);
         return std::function<void(int)>();
     }},
    {"RemovedBodyKeepsItsCollider",
     [](Scene& s) {
         // The box stays as scenery under the ball asleep on it, which is pushed later and lands
         // on it again.
         engine::DestroyImmediate(s.box);
         s.box = nullptr;
         Rigidbody* ball = s.onBox;
         return std::function<void(int)>([ball](int step) {
             if (step == 50) ball->AddForce({0, 4, 0}, engine::ForceMode::VelocityChange);
         });
     }},
    {"RemovedFloor",
     [](Scene& s) {
         engine::DestroyImmediate(s.floor);
         return std::function<void(int)>();
     }},
    {"Spring",
     [](Scene& s) {
         auto* spring = s.ball->gameObject().AddComponent<engine::SpringJoint>();
         spring->connectedBody = s.other;
         spring->spring = 40.0f;
         spring->maxDistance = 1.0f;
         return std::function<void(int)>();
     }},
    {"TriggerPlacedOverABall",
     [](Scene& s) {
         engine::BoxCollider& t = PhysicsTest::Box({3, 0.5f, 0}, {2, 2, 2}, 0, true, "NewTrigger");
         Listen(t.gameObject(), s);
         return std::function<void(int)>();
     }},
    {"TriggerMovedOverABall",
     [](Scene& s) {
         s.triggerEvents->transform().SetPosition({0, 0.5f, 0});
         return std::function<void(int)>();
     }},
    {"Gravity",
     [](Scene&) {
         engine::Physics::SetGravity({3, -9.81f, 0});
         return std::function<void(int)>();
     }},
    {"MassChange",
     [](Scene& s) {
         s.box->mass = 4.0f;
         return std::function<void(int)>();
     }},
    {"LateForce",
     [](Scene& s) {
         // Nothing for a second of skipped steps, then a push.
         Rigidbody* ball = s.ball;
         return std::function<void(int)>([ball](int step) {
             if (step == 50) ball->AddForce({0, 300, 0});
         });
     }},
};

class PhysicsQuietStep : public ::testing::TestWithParam<WakeCase> {};

TEST_P(PhysicsQuietStep, WakingASleepingSceneGivesWhatSteppingThroughoutGives) {
    const Outcome skipped = RunCase(GetParam(), true);
    const Outcome stepped = RunCase(GetParam(), false);
    // The scene slept: half a second without a simulated step, against every step simulated.
    EXPECT_EQ(skipped.simulatedWhileAsleep, 0u);
    EXPECT_GE(stepped.simulatedWhileAsleep, 24u);
    EXPECT_EQ(skipped.values, stepped.values);
    EXPECT_EQ(skipped.counts, stepped.counts);
}

INSTANTIATE_TEST_SUITE_P(Wakes, PhysicsQuietStep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WakeCase>& param) {
                             return std::string(param.param.name);
                         });

// Dug sand wakes what rests on it: a ball asleep in a hole falls when the hole is dug deeper,
// the same with quiet steps skipped as stepped throughout.
TEST(PhysicsQuietStepSand, DiggingUnderASleepingBallGivesWhatSteppingThroughoutGives) {
    std::vector<float> ends[2];
    for (int skip = 0; skip < 2; ++skip) {
        testkit::EngineHarness h;
        h.EmptyScene();
        engine::Physics::Install();
        engine::PhysicsWorld& world = *engine::PhysicsWorld::Current();
        world.SkipQuietSteps(skip == 1);
        testkit::SandGrid sand(129, 20.0f);
        sand.DigAndUpload({0, 0}, {0, 0}, 1.4f, true);
        Rigidbody& ball = PhysicsTest::Ball({0, -0.4f, 2});
        h.StepSeconds(4.0);
        ASSERT_TRUE(ball.IsSleeping());
        const std::uint64_t before = world.simulatedSteps();
        h.StepSeconds(0.5);
        if (skip == 1) {
            EXPECT_EQ(world.simulatedSteps(), before);
        }
        sand.DigAndUpload({0, 0}, {0, -6}, 1.4f, true);
        h.StepSeconds(1.5);
        const Vector3 p = ball.position();
        const Vector3 v = ball.velocity();
        ends[skip] = {p.x, p.y, p.z, v.x, v.y, v.z};
        EXPECT_LT(p.y, -3.0f);
    }
    EXPECT_EQ(ends[0], ends[1]);
}

}  // namespace
}  // namespace physicstest
