// Rays against dug sand: the world's own heightfield walk finds the same first hit as Bullet's
// walk over every cell, for rays in the play plane (through trench walls, along the floor, out of
// a pit), rays from the camera and rays that never meet the sand.
#include <cstdint>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "testing/SandGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Vector2;
using engine::Vector3;

struct Ray {
    Vector3 origin, direction;
    float length;
};

struct Hit {
    bool hit = false;
    engine::RaycastHit at;
};

// A small deterministic stream, so that a failure names a ray that can be cast again.
class Stream {
public:
    float Next(float lo, float hi) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const float u = static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
        return lo + (hi - lo) * u;
    }

private:
    std::uint64_t state_ = 12345;
};

std::vector<Ray> Rays() {
    std::vector<Ray> rays;
    Stream s;
    // In the play plane, as the game's line-of-sight rays run: through the dug walls, along the
    // trench floor and from inside a pit.
    for (int i = 0; i < 300; ++i) {
        const Vector3 o(s.Next(-9, 9), s.Next(-9, 9), s.Next(1.0f, 3.5f));
        const Vector3 to(s.Next(-9, 9), s.Next(-9, 9), o.z + s.Next(-0.5f, 0.5f));
        rays.push_back({o, (to - o).Normalized(), (to - o).Magnitude()});
    }
    // From in front of the sand into it, as a finger's ray goes, some grazing.
    for (int i = 0; i < 200; ++i) {
        const Vector3 o(s.Next(-12, 12), s.Next(-12, 12), s.Next(-6.0f, -0.5f));
        const Vector3 d = Vector3(s.Next(-1, 1), s.Next(-1, 1), s.Next(0.05f, 1.0f)).Normalized();
        rays.push_back({o, d, s.Next(2.0f, 30.0f)});
    }
    // Straight into the sand, straight along a trench's floor, and one that stays in front.
    rays.push_back({{0.3f, 0.2f, -3.0f}, {0, 0, 1}, 20.0f});
    rays.push_back({{-6.0f, 0.0f, 3.9f}, {1, 0, 0}, 12.0f});
    rays.push_back({{-9.0f, 5.0f, -1.0f}, {1, 0, 0}, 18.0f});
    return rays;
}

class PhysicsSandRaycast : public PhysicsTest {
protected:
    std::vector<Hit> CastAll(bool own) {
        engine::PhysicsWorld::Current()->UseOwnSandContacts(own);
        std::vector<Hit> out;
        for (const Ray& r : Rays()) {
            Hit h;
            h.hit = engine::Physics::Raycast(r.origin, r.direction, h.at, r.length);
            out.push_back(h);
        }
        return out;
    }
    ~PhysicsSandRaycast() override {
        if (auto* w = engine::PhysicsWorld::Current()) w->UseOwnSandContacts(true);
    }
};

TEST_F(PhysicsSandRaycast, FindsTheSameFirstHitAsBulletsWalk) {
    testkit::SandGrid sand(129, 20.0f);
    sand.DigAndUpload({-6, 0}, {6, 0}, 1.4f);
    sand.DigAndUpload({0, -7}, {3, 6}, 1.2f);
    sand.DigAndUpload({5, 5}, {5, 5}, 2.0f);
    StepFixed(1);
    const std::vector<Hit> own = CastAll(true);
    const std::vector<Hit> bullet = CastAll(false);
    const std::vector<Ray> rays = Rays();
    int hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "ray " << i << " from (" << rays[i].origin.x << ", "
                                          << rays[i].origin.y << ", " << rays[i].origin.z << ")");
        ASSERT_EQ(own[i].hit, bullet[i].hit);
        if (!own[i].hit) continue;
        ++hits;
        EXPECT_EQ(own[i].at.distance, bullet[i].at.distance);
        EXPECT_EQ(own[i].at.normal.x, bullet[i].at.normal.x);
        EXPECT_EQ(own[i].at.normal.y, bullet[i].at.normal.y);
        EXPECT_EQ(own[i].at.normal.z, bullet[i].at.normal.z);
        EXPECT_EQ(own[i].at.collider, bullet[i].at.collider);
    }
    // Enough of both kinds for the comparison to mean something.
    EXPECT_GT(hits, 150);
    EXPECT_LT(hits, static_cast<int>(rays.size()) - 50);
}

TEST_F(PhysicsSandRaycast, ANearerColliderStillWinsAndTheSandBehindItIsNotReported) {
    testkit::SandGrid sand(129, 20.0f);
    sand.DigAndUpload({-6, 0}, {6, 0}, 1.4f);
    engine::BoxCollider& wall = Box({0, 0, 2}, {0.2f, 2.0f, 2.0f});
    StepFixed(1);
    engine::RaycastHit hit;
    // Along the trench from its left end: the box stands in the way before the far wall.
    ASSERT_TRUE(engine::Physics::Raycast({-5, 0, 2}, {1, 0, 0}, hit, 20.0f));
    EXPECT_EQ(hit.collider, &wall);
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    std::vector<engine::RaycastHit> all = engine::Physics::RaycastAll({-5, 0, 2}, {1, 0, 0}, 20.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &wall);
    EXPECT_EQ(all[1].collider, &sand.collider());
    EXPECT_GT(all[1].distance, 10.0f);
}

}  // namespace
}  // namespace physicstest
