// RaycastNonAlloc, the overlaps into a caller's buffer or kept list, and the delivery of contact,
// trigger and particle-hit messages leave the heap alone, as testkit::AllocationCount sees it.
#include <cstdint>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "testing/AllocationCounter.h"
#include "testing/SandGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;

class PhysicsRaycastAllocation : public PhysicsTest {};

TEST_F(PhysicsRaycastAllocation, NonAllocRaysMakeNoHeapAllocation) {
    testkit::SandGrid sand(65, 20.0f);
    sand.DigAndUpload({-5, 0}, {5, 0}, 1.4f);
    Box({0, 0, -3}, {2, 2, 2}, 0, true, "Trigger");
    engine::GameObject& body = *engine::GameObject::Create("Body");
    body.AddComponent<engine::Rigidbody>()->isKinematic = true;
    engine::GameObject& a = *engine::GameObject::Create("A", &body.transform());
    a.transform().SetLocalPosition({0, 0, -6});
    a.AddComponent<engine::SphereCollider>();
    engine::GameObject& b = *engine::GameObject::Create("B", &body.transform());
    b.transform().SetLocalPosition({0, 0, -8});
    b.AddComponent<engine::BoxCollider>();
    StepFixed(2);

    RaycastHit hits[16];
    const engine::Ray ray({0.3f, 0.2f, -20}, {0, 0, 1});
    const int warm = Physics::RaycastNonAlloc(ray, hits, 16, 100.0f, Physics::kAllLayers,
                                              QueryTriggerInteraction::Collide);
    ASSERT_EQ(warm, 4);

    const std::uint64_t start = testkit::AllocationCount();
    int found = 0;
    for (int i = 0; i < 200; ++i) {
        found += Physics::RaycastNonAlloc(ray, hits, 16, 100.0f, Physics::kAllLayers,
                                          QueryTriggerInteraction::Collide);
    }
    const std::uint64_t between = testkit::AllocationCount();
    const std::size_t all = Physics::RaycastAll(ray.origin, ray.direction, 100.0f).size();
    const std::uint64_t nonAlloc = between - start;
    const std::uint64_t allocating = testkit::AllocationCount() - between;

    EXPECT_EQ(found, 200 * 4);
    EXPECT_EQ(nonAlloc, 0u);
    // The counter does see the allocating form's vector.
    EXPECT_EQ(all, 4u);
    EXPECT_GT(allocating, 0u);
}

// A body of two parts (one compound in the physics world): overlaps name the part they meet, and
// repeated into the same buffer or list they allocate nothing (under the sanitizers the count
// includes what the physics library mallocs).
TEST_F(PhysicsRaycastAllocation, OverlapsOfABodysPartsIntoKeptListsMakeNoHeapAllocation) {
    engine::GameObject& body = *engine::GameObject::Create("Body");
    body.AddComponent<engine::Rigidbody>()->isKinematic = true;
    engine::GameObject& a = *engine::GameObject::Create("A", &body.transform());
    a.transform().SetLocalPosition({0, 0, -6});
    auto* sphere = a.AddComponent<engine::SphereCollider>();
    engine::GameObject& b = *engine::GameObject::Create("B", &body.transform());
    b.transform().SetLocalPosition({0, 0, -8});
    auto* box = b.AddComponent<engine::BoxCollider>();
    StepFixed(2);

    std::vector<engine::Collider*> list;
    engine::Collider* buffer[8] = {};
    const auto overlaps = [&]() {
        int n = Physics::OverlapBox({0, 0, -8}, {0.4f, 0.4f, 0.4f}, list);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(list.size() == 1 ? list[0] : nullptr, box);
        n = Physics::OverlapSphereNonAlloc({0, 0.6f, -6}, 0.3f, buffer, 8);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(buffer[0], sphere);
        // The X-Y circle meets both parts, one behind the other.
        n = Physics::OverlapCircle2DNonAlloc({0.2f, 0}, 0.1f, buffer, 8);
        EXPECT_EQ(n, 2);
    };
    overlaps();
    const std::uint64_t start = testkit::AllocationCount();
    for (int i = 0; i < 100; ++i)
        overlaps();
    EXPECT_EQ(testkit::AllocationCount() - start, 0u);
}

// Counts messages without keeping anything (a Listener's lists would allocate).
class Tally : public engine::Behaviour {
public:
    struct Counts {
        int triggers = 0;
        int contacts = 0;
        int points = 0;
        int particleHits = 0;
    } n;
    void OnTriggerEnter(engine::Collider&) override { ++n.triggers; }
    void OnCollisionEnter(const engine::Collision& c) override {
        ++n.contacts;
        n.points += c.contactCount();
    }
    void OnParticleCollision(engine::GameObject&) override { ++n.particleHits; }
};

TEST_F(PhysicsRaycastAllocation, ContactTriggerAndParticleMessagesMakeNoHeapAllocationOnceWarm) {
    // The floor's top is at y 0.5, a thin trigger's at 0.52. The ball is put back 3 cm over the
    // floor, out of touch with both but close enough that their pairs stay (a new pair of a
    // body makes the physics library allocate, which the sanitizer build counts), and falls
    // back onto them.
    engine::GameObject& floor = Box({0, 0, 0}, {10, 1, 10}).gameObject();
    auto* floorTally = floor.AddComponent<Tally>();
    Box({0, 0.46f, 0}, {3, 0.12f, 3}, 0, true, "Trigger");
    engine::Rigidbody& ball = Ball({0, 1.03f, 0});
    auto* ballTally = ball.gameObject().AddComponent<Tally>();
    const auto drop = [&]() {
        ball.transform().SetPosition({0, 1.03f, 0});
        ball.SetVelocity(engine::Vector3::Zero());
        StepFixed(20);
        engine::Physics::ReportParticleHit(floor, ball.gameObject());
    };
    drop();
    drop();
    const Tally::Counts warm = ballTally->n;
    const std::uint64_t start = testkit::AllocationCount();
    for (int i = 0; i < 5; ++i)
        drop();
    EXPECT_EQ(testkit::AllocationCount() - start, 0u);
    const Tally::Counts& now = ballTally->n;
    EXPECT_GE(now.triggers - warm.triggers, 5);
    EXPECT_GE(now.contacts - warm.contacts, 5);
    EXPECT_GE(now.points - warm.points, now.contacts - warm.contacts) << "each with its points";
    EXPECT_EQ(now.particleHits - warm.particleHits, 5);
    EXPECT_GE(floorTally->n.contacts, 7);
    EXPECT_EQ(floorTally->n.particleHits, 7);
}

}  // namespace
}  // namespace physicstest
