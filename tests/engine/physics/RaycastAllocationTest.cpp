// RaycastNonAlloc leaves the heap alone, as testkit::AllocationCount sees it.
#include <cstdint>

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

}  // namespace
}  // namespace physicstest
