/*
 * Checks how a particle system emits, ages, stops, moves, collides and shapes its particles, by
 * running real frames and then reading the live particles back. Most tests take a silenced system
 * from the fixture, switch on just the feature under test, and start it with Play or add particles
 * directly with Emit. Frames pass only through the harness, so a check made right after a call
 * sees the state before any simulation. The collision hook is static and shared by all systems, so
 * the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    testkit::EngineHarness harness;
    void SetUp() override { harness.EmptyScene(); }
    // The hook a test installs captures that test's locals by reference. Left in place, it would
    // be called later with dangling references.
    void TearDown() override { ParticleSystem::SetCollisionHook({}); }

    // A system that emits only what a test asks for, and lives long.
    ParticleSystem& Quiet(const std::string& name = "FX", Transform* parent = nullptr) {
        GameObject& go = harness.Create(name, parent);
        auto* ps = go.AddComponent<ParticleSystem>();
        // Stopping and clearing comes first, so that nothing from the new component's own start is
        // counted. The first argument is false, so only this system is touched.
        ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->SetRateOverTime(0.0f);
        // Ten seconds outlasts every run that keeps this value, so the live count equals the
        // number emitted. Tests about dying set a shorter lifetime.
        ps->SetStartLifetime(10.0f);
        ps->SetLoop(false);
        ps->SetDuration(1.0f);
        return *ps;
    }
};

struct BurstCase {
    const char* name;
    float burstTime;
    int count;
    bool looping;
    float duration;
    int maxParticles;
    double runSeconds;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleBurstTest : public ParticleTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(ParticleBurstTest, EmitsTheBurstCountWhenItsTimeComes) {
    const BurstCase& c = GetParam();
    ParticleSystem& ps = Quiet();
    ps.SetBursts({{c.burstTime, c.count}});
    ps.SetLoop(c.looping);
    ps.SetDuration(c.duration);
    ps.SetMaxParticles(c.maxParticles);
    ps.Play();
    harness.StepSeconds(c.runSeconds);
    EXPECT_EQ(ps.particleCount(), c.expected);
}

// The lambda at the end turns each case's name into a test name suffix, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleBurstTest,
                         ::testing::Values(
                             // A burst at 0 fires on the first frame.
                             BurstCase{"AtStart", 0.0f, 25, false, 1.0f, 1000, 1.0 / 60, 25},
                             // Not before its time...
                             BurstCase{"BeforeItsTime", 0.5f, 10, false, 1.0f, 1000, 0.4, 0},
                             // ...and once after it.
                             BurstCase{"AfterItsTime", 0.5f, 10, false, 1.0f, 1000, 0.9, 10},
                             // A non-looping system fires it once however long it runs.
                             BurstCase{"OnceWithoutLoop", 0.1f, 4, false, 0.5f, 1000, 2.0, 4},
                             // A looping one every cycle: at 0.1, 0.6 and 1.1 s.
                             BurstCase{"EveryCycle", 0.1f, 3, true, 0.5f, 1000, 1.2, 9},
                             // Never more than maxParticles alive.
                             BurstCase{"Capped", 0.0f, 25, false, 1.0f, 12, 0.1, 12}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ParticleTest, RateOverTimeEmitsThatManyPerSecond) {
    ParticleSystem& ps = Quiet();
    ps.SetRateOverTime(30.0f);
    ps.SetLoop(true);
    ps.Play();
    harness.StepSeconds(2.0);
    // 30 per second for 2 s gives 60, and none die because lifetimes are 10 s. The tolerance of 1
    // allows for a fraction of a particle still pending at the last frame.
    EXPECT_NEAR(ps.particleCount(), 60, 1);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetimeAndANonLoopingSystemThenStops) {
    ParticleSystem& ps = Quiet();
    ps.SetStartLifetime(0.5f);
    ps.SetBursts({{0.0f, 10}});
    ps.SetDuration(0.2f);
    ps.Play();
    harness.StepSeconds(0.45);
    EXPECT_EQ(ps.particleCount(), 10);
    // Emission ended at 0.2 s, yet the system counts as playing while particles live. They were
    // born on the first frame with 0.5 s to live, so they are present at 0.45 s and gone by 0.55
    // s.
    EXPECT_TRUE(ps.isPlaying());
    harness.StepSeconds(0.1);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinishButStopWithClearRemovesThem) {
    struct Case {
        ParticleSystemStopBehavior behavior;
        int aliveRightAfter;
    };
    for (const Case c : {Case{ParticleSystemStopBehavior::StopEmitting, 20},
                         Case{ParticleSystemStopBehavior::StopEmittingAndClear, 0}}) {
        ParticleSystem& ps = Quiet();
        ps.SetRateOverTime(20.0f);
        ps.SetLoop(true);
        // Longer than the 1 s of emission, so no particle has died when Stop is called and the
        // count is still about 20.
        ps.SetStartLifetime(1.5f);
        ps.Play();
        harness.StepSeconds(1.0);
        ASSERT_NEAR(ps.particleCount(), 20, 1);
        ps.Stop(true, c.behavior);
        EXPECT_FALSE(ps.isEmitting());
        // Unlike a system that runs out by itself, an explicitly stopped one reports not playing
        // at once, even with particles still alive.
        EXPECT_FALSE(ps.isPlaying());
        EXPECT_NEAR(ps.particleCount(), c.aliveRightAfter, 1);
        const int before = ps.particleCount();
        harness.StepSeconds(0.3);
        EXPECT_LE(ps.particleCount(), before) << "nothing new is emitted after Stop";
        // With the 0.3 s above this makes 1.6 s since Stop, more than the 1.5 s lifetime, so even
        // a particle born on the last emitting frame is gone.
        harness.StepSeconds(1.3);
        EXPECT_EQ(ps.particleCount(), 0) << "the last ones live out their time";
        // Both rounds share one scene, so this system is switched off before the next one is
        // created.
        ps.gameObject().SetActive(false);
    }
}

TEST_F(ParticleTest, PlayStopAndClearReachChildSystemsUnlessToldNot) {
    ParticleSystem& parent = Quiet("Parent");
    ParticleSystem& child = Quiet("Child", &parent.transform());
    ParticleSystem& grandchild = Quiet("Grandchild", &child.transform());
    // Switched off before Play, so the check below shows that the walk over children does not skip
    // inactive objects.
    grandchild.gameObject().SetActive(false);
    for (ParticleSystem* ps : {&parent, &child, &grandchild}) {
        ps->SetLoop(true);
        ps->SetRateOverTime(10.0f);
    }

    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    EXPECT_TRUE(grandchild.isPlaying()) << "inactive children are played too";
    harness.StepSeconds(1.0);
    EXPECT_GT(child.particleCount(), 0);

    parent.Stop(false);
    EXPECT_FALSE(parent.isPlaying());
    EXPECT_TRUE(child.isPlaying()) << "withChildren false leaves the children running";

    parent.Clear();
    // No frame runs between Clear and this check, so the child, which is still playing, has had no
    // chance to emit again.
    EXPECT_EQ(child.particleCount(), 0);
    // The parent is already stopped here, and the call must still reach its children.
    parent.Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleTest, GravityPullsParticlesDownAndWorldSpaceParticlesStayBehind) {
    ParticleSystem& local = Quiet("Local");
    ParticleSystem& world = Quiet("World");
    world.SetSimulationSpace(ParticleSimulationSpace::World);
    for (ParticleSystem* ps : {&local, &world}) {
        ps->SetStartSpeed(0.0f);
        ps->SetGravityModifier(1.0f);
        ps->SetShape({ParticleShapeType::Box, 0.0f, 0.0f, Vector3::Zero()});
        // Play is never called: particles added by Emit must be simulated all the same. With a
        // zero-sized box and no speed they start at the origin and gravity alone moves them.
        ps->Emit(1);
    }
    harness.StepSeconds(1.0);
    for (ParticleSystem* ps : {&local, &world}) {
        // Explicit Euler over 60 steps falls a little further than g t^2 / 2.
        const float y = ps->WorldPosition(ps->particles()[0]).y;
        // Adding g/60 to the speed before each of 60 moves gives 9.81 / 3600 * 1830, about 4.99,
        // against 4.905 from the formula. The 0.08 difference fits within the tolerance.
        EXPECT_NEAR(y, -0.5f * 9.81f, 0.15f);
    }
    // The objects move after the fall and no frame follows, so any change in x comes from how
    // WorldPosition maps a particle, not from simulation.
    local.transform().SetPosition({5, 0, 0});
    world.transform().SetPosition({5, 0, 0});
    EXPECT_NEAR(local.WorldPosition(local.particles()[0]).x, 5.0f, 1e-4f);
    EXPECT_NEAR(world.WorldPosition(world.particles()[0]).x, 0.0f, 1e-4f);
}

// Records particle hits on an object.
class HitLog : public Behaviour {
public:
    std::vector<std::string> hits;
    void OnParticleCollision(GameObject& other) override { hits.push_back(other.name()); }
};

TEST_F(ParticleTest, CollisionsAskTheHookAndNotifyBothObjects) {
    GameObject& floor = harness.Create("Floor");
    auto* floorLog = floor.AddComponent<HitLog>();
    std::vector<ParticleSystem::CollisionQuery> queries;
    // A floor plane at y = -1.
    ParticleSystem::SetCollisionHook(
        [&](const ParticleSystem::CollisionQuery& q, ParticleSystem::CollisionHit& hit) {
            queries.push_back(q);
            // The particle counts as a sphere: with radius 0.1 it touches the floor once its
            // centre is at -0.9 or lower.
            if (q.to.y - q.radius > -1.0f) return false;
            hit.object = &floor;
            hit.point = {q.to.x, -1.0f, q.to.z};
            hit.normal = Vector3::Up();
            return true;
        });
    ParticleSystem& ps = Quiet("Sprinkler");
    auto* systemLog = ps.gameObject().AddComponent<HitLog>();
    ps.SetStartSpeed(0.0f);
    ps.SetGravityModifier(1.0f);
    ps.SetStartSize(0.2f);
    ps.SetShape({ParticleShapeType::Box, 0.0f, 0.0f, Vector3::Zero()});
    ParticleCollision collision;
    collision.enabled = true;
    collision.lifetimeLoss = 1.0f;
    ps.SetCollision(collision);
    // All three start at the same point with no speed, so they fall together and land in the same
    // frame.
    ps.Emit(3);

    // Falling 0.9 takes about 0.43 s, so the hit lies between the checks at 0.3 s and 0.6 s.
    harness.StepSeconds(0.3);
    EXPECT_TRUE(floorLog->hits.empty()) << "still falling";
    harness.StepSeconds(0.3);
    // Three particles hit in the same frame: one message per object pair.
    EXPECT_EQ(floorLog->hits, std::vector<std::string>{"Sprinkler"});
    EXPECT_EQ(systemLog->hits, std::vector<std::string>{"Floor"});
    EXPECT_EQ(ps.particleCount(), 0) << "lifetimeLoss 1 kills a particle that hits";
    ASSERT_FALSE(queries.empty());
    // The start size is a diameter, so a size of 0.2 is queried as a radius of 0.1.
    EXPECT_FLOAT_EQ(queries.front().radius, 0.1f);
    EXPECT_EQ(queries.front().system, &ps.gameObject());
}

TEST_F(ParticleTest, ShapesStartParticlesInsideThemAndAimThemAsTheySay) {
    struct Case {
        ParticleShape shape;
        const char* name;
    };
    const Case cases[] = {
        {{ParticleShapeType::Sphere, 2.0f, 0.0f, {}}, "sphere"},
        {{ParticleShapeType::Cone, 1.0f, 30.0f, {}}, "cone"},
        {{ParticleShapeType::Box, 0.0f, 0.0f, {2, 4, 6}}, "box"},
        {{ParticleShapeType::Circle, 3.0f, 0.0f, {}}, "circle"},
    };
    for (const Case& c : cases) {
        ParticleSystem& ps = Quiet(c.name);
        ps.SetShape(c.shape);
        ps.SetStartSpeed(1.0f);
        ps.Emit(200);
        // No frame has run since Emit, so these are the untouched start positions and velocities.
        for (const ParticleSystem::Particle& p : ps.particles()) {
            const Vector3 pos = p.position;
            const Vector3 dir = p.velocity;
            switch (c.shape.type) {
                case ParticleShapeType::Sphere:
                    EXPECT_LE(pos.Magnitude(), 2.0f + 1e-4f) << c.name;
                    // The dot product is near zero for a particle close to the centre, so a small
                    // negative value from rounding is accepted.
                    EXPECT_GT(Vector3::Dot(dir, pos), -1e-4f) << "outwards";
                    break;
                case ParticleShapeType::Cone:
                    EXPECT_NEAR(pos.z, 0.0f, 1e-6f);
                    EXPECT_GE(Vector3::Angle(dir, Vector3::Forward()), 0.0f);
                    EXPECT_LE(Vector3::Angle(dir, Vector3::Forward()), 30.0f + 1e-3f);
                    break;
                case ParticleShapeType::Box:
                    // The box is given by its full edge lengths and centred on the origin, so a
                    // size of 2, 4, 6 allows 1, 2 and 3 to each side.
                    EXPECT_LE(Mathf::Abs(pos.x), 1.0f);
                    EXPECT_LE(Mathf::Abs(pos.y), 2.0f);
                    EXPECT_LE(Mathf::Abs(pos.z), 3.0f);
                    EXPECT_EQ(dir, Vector3::Forward());
                    break;
                case ParticleShapeType::Circle:
                    EXPECT_NEAR(pos.z, 0.0f, 1e-6f);
                    EXPECT_NEAR(dir.z, 0.0f, 1e-6f);
                    EXPECT_LE(pos.Magnitude(), 3.0f + 1e-4f);
                    break;
            }
            EXPECT_NEAR(dir.Magnitude(), 1.0f, 1e-4f) << c.name << ": speed 1";
        }
    }
}

TEST_F(ParticleTest, TheSameSystemReplaysTheSameParticles) {
    std::vector<Vector3> first;
    for (int run = 0; run < 2; ++run) {
        ParticleSystem& ps = Quiet("Replay");
        ps.SetShape({ParticleShapeType::Sphere, 1.0f, 0.0f, {}});
        ps.Emit(5);
        std::vector<Vector3> positions;
        for (const auto& p : ps.particles())
            positions.push_back(p.position);
        if (run == 0) {
            first = positions;
        } else {
            // The second system is a new object with the same name and settings, and the first
            // still exists. Exact equality means the random draws must not come from a sequence
            // that carries on from one system to the next.
            EXPECT_EQ(positions, first);
        }
    }
}

}  // namespace
