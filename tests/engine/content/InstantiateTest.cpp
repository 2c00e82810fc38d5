/*
 * Exercises the Instantiate overloads against a small live tree and a template loaded from JSON.
 * BuildTank makes the source objects, and the tests copy them, then compare names, fields,
 * references, transforms and the hook log with the originals. References are the central rule: one
 * that points inside the copied tree must move to the matching part of the copy, while one that
 * points outside keeps its target. Building the source can itself write to the shared hook log, so
 * tests that read the log clear it just before the step they measure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;

// A live tree built in code: Tank (Mover following its child Turret, Probe aiming at Goal
// outside the tree) with Turret (Sphere) below it.
struct Tank {
    GameObject* goal;
    GameObject* tank;
    GameObject* turret;
    Mover* mover;
    Probe* probe;
    Sphere* sphere;
};

// Each value differs from what a fresh object would plausibly hold, so a field that was not copied
// shows up as a mismatch. The scene has to exist first because the objects are created into it.
// Tank has no rotation or scale, so Turret ends up at world (1, 2, 3) + (0, 1, 0) = (1, 3, 3),
// which the placement test relies on.
Tank BuildTank() {
    SceneManager::CreateScene("Test");
    Tank t{};
    t.goal = GameObject::Create("Goal");
    t.tank = GameObject::Create("Tank");
    t.tank->SetTag("Player");
    t.tank->SetLayer(3);
    t.tank->transform().SetLocalPosition({1, 2, 3});
    t.turret = GameObject::Create("Turret", &t.tank->transform());
    t.turret->transform().SetLocalPosition({0, 1, 0});
    t.turret->SetActive(false);
    t.mover = t.tank->AddComponent<Mover>();
    t.mover->speed = 9;
    t.mover->follow = t.turret;
    t.probe = t.tank->AddComponent<Probe>();
    t.probe->target = t.goal;
    // One entry inside the tree and one outside, so a single list shows that remapping is decided
    // per element and not for the list as a whole.
    t.probe->targets = {t.turret, t.goal};
    t.probe->sphere = nullptr;
    t.probe->count = 42;
    t.probe->hits = 5;
    t.probe->SetEnabled(false);
    t.sphere = t.turret->AddComponent<Sphere>();
    t.sphere->radius = 2;
    // Set last because the Sphere is added after the Probe that refers to it.
    t.probe->sphere = t.sphere;
    return t;
}

using InstantiateTest = ContentTest;

TEST_F(InstantiateTest, CopiesTheTreeAndRemapsReferencesInsideItOnly) {
    const Tank t = BuildTank();
    HookLog().clear();
    GameObject* copy = Instantiate(*t.tank);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, t.tank);
    EXPECT_EQ(copy->scene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(copy->name(), "Tank");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 3);
    Transform* turret = copy->transform().Find("Turret");
    ASSERT_NE(turret, nullptr);
    // Compares addresses, since a copy that shared the original child would still pass the checks
    // on name and position.
    ASSERT_NE(&turret->gameObject(), t.turret);
    EXPECT_FALSE(turret->gameObject().activeSelf());
    EXPECT_EQ(turret->localPosition(), Vector3(0, 1, 0));

    const Mover* mover = copy->GetComponent<Mover>();
    const Probe* probe = copy->GetComponent<Probe>();
    const Sphere* sphere = turret->gameObject().GetComponent<Sphere>();
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(mover->speed, 9.0f);
    EXPECT_FLOAT_EQ(sphere->radius, 2.0f);
    EXPECT_EQ(probe->count, 42);
    EXPECT_FALSE(probe->enabled());
    // Runtime state that is not registered starts from the default.
    EXPECT_EQ(probe->hits, 0);
    // Inside the tree: the copy's own parts.
    EXPECT_EQ(mover->follow.get(), &turret->gameObject());
    // A reference to a component must land on the copied component, just as a reference to an
    // object lands on the copied object.
    EXPECT_EQ(probe->sphere.get(), sphere);
    ASSERT_EQ(probe->targets.size(), 2u);
    EXPECT_EQ(probe->targets[0].get(), &turret->gameObject());
    // Outside the tree: the original target.
    EXPECT_EQ(probe->target.get(), t.goal);
    EXPECT_EQ(probe->targets[1].get(), t.goal);
    // The original is untouched.
    EXPECT_EQ(t.mover->follow.get(), t.turret);
    EXPECT_EQ(t.probe->hits, 5);
}

TEST_F(InstantiateTest, AwakeAndOnEnableRunAtOnceOnAnActiveCopyOnly) {
    const Tank t = BuildTank();
    HookLog().clear();
    // Log entries carry the object's name, not the component's, so the two Tank.Awake entries
    // belong to Mover and Probe in the order they were added. Mover's OnEnable comes before
    // Probe's Awake: each component finishes its own start before the next begins. Turret's copy
    // is inactive and adds no entry.
    Instantiate(*t.tank);
    // The Probe is disabled: it wakes but is not enabled; the Mover does both.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"Tank.Awake", "Tank.OnEnable", "Tank.Awake"}));

    HookLog().clear();
    // This comes after the clear, so the empty log below covers both switching the original off
    // and copying it. The copy takes over the inactive state, which holds back its hooks.
    t.tank->SetActive(false);
    GameObject* sleeping = Instantiate(*t.tank);
    EXPECT_TRUE(HookLog().empty());
    EXPECT_FALSE(sleeping->activeSelf());
    // The first activation delivers the delayed hooks in the same order as an active copy gets
    // them at once.
    sleeping->SetActive(true);
    EXPECT_THAT(HookLog(), ::testing::ElementsAre("Tank.Awake", "Tank.OnEnable", "Tank.Awake"));
}

TEST_F(InstantiateTest, ComponentOverloadReturnsTheCopysComponent) {
    const Tank t = BuildTank();
    Sphere* copy = Instantiate(*t.sphere);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, t.sphere);
    EXPECT_FLOAT_EQ(copy->radius, 2.0f);
    // The component's own object was copied, as a root, not its parent.
    EXPECT_EQ(copy->gameObject().name(), "Turret");
    EXPECT_EQ(copy->transform().parent(), nullptr);

    // Here the component sits on the root of the tree, and the given position replaces Tank's own
    // (1, 2, 3).
    Probe* probe = Instantiate(*t.probe, {7, 0, 0}, Quaternion::Identity());
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(probe, t.probe);
    EXPECT_EQ(probe->transform().position(), Vector3(7, 0, 0));
}

TEST_F(InstantiateTest, PlacementFollowsTheOverloadUsed) {
    const Tank t = BuildTank();
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetLocalPosition({10, 0, 0});
    holder->transform().SetLocalScale({2, 2, 2});
    const GameObject& turret = *t.turret;  // world (1, 3, 3), local (0, 1, 0)

    // Without a parent the copy keeps the world position (1, 3, 3), not the local (0, 1, 0) it had
    // under Tank.
    GameObject* root = Instantiate(turret);
    EXPECT_EQ(root->transform().parent(), nullptr);
    EXPECT_EQ(root->transform().position(), Vector3(1, 3, 3));

    // With only a parent given, the local values are kept, so under Holder the copy moves in the
    // world to (10, 0, 0) + 2 * (0, 1, 0) = (10, 2, 0).
    GameObject* local = Instantiate(turret, &holder->transform());
    EXPECT_EQ(local->transform().parent(), &holder->transform());
    EXPECT_EQ(local->transform().localPosition(), Vector3(0, 1, 0));

    // Passing true keeps the world placement instead. Under a parent at x = 10 with scale 2 this
    // needs local position (-4.5, 1.5, 1.5) and local scale 0.5.
    GameObject* world = Instantiate(turret, &holder->transform(), true);
    EXPECT_EQ(world->transform().position(), Vector3(1, 3, 3));
    EXPECT_EQ(world->transform().lossyScale(), Vector3(1, 1, 1));

    const Quaternion turn = Quaternion::Euler(0, 0, 90);
    // An explicit position is in world space even with a parent: (4, 4, 0) becomes local (-3, 2,
    // 0) under Holder. The checks allow a small error because the value passes through that
    // conversion.
    GameObject* given = Instantiate(turret, {4, 4, 0}, turn, &holder->transform());
    EXPECT_EQ(given->transform().parent(), &holder->transform());
    const Vector3 p = given->transform().position();
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    EXPECT_TRUE(Quaternion::Approximately(given->transform().rotation(), turn));
}

TEST_F(InstantiateTest, ATemplateCopyWakesInTheActiveSceneWhileTheTemplateSleeps) {
    Write("resources/FX/Boom.json", R"({"name": "Boom",
      "components": [{"type": "Mover", "fields": {"speed": 5, "follow": {"ref": "Spark"}}}],
      "children": [{"name": "Spark"}]})");
    SceneManager::CreateScene("Test");
    GameObject* prefab = Resources::Load<GameObject>("FX/Boom");
    ASSERT_NE(prefab, nullptr);
    // Cleared after the load, so only hooks caused by the copy are counted.
    HookLog().clear();
    GameObject* copy = Instantiate(*prefab, {0, 1, 0}, Quaternion::Identity());
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"Boom.Awake", "Boom.OnEnable"}));
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(prefab->activeInHierarchy());
    EXPECT_EQ(copy->GetComponent<Mover>()->follow.get(),
              &copy->transform().Find("Spark")->gameObject());
    EXPECT_EQ(prefab->GetComponent<Mover>()->follow.get(),
              &prefab->transform().Find("Spark")->gameObject());
    // Destroying the copy leaves the cached template in place.
    DestroyImmediate(copy);
    // The same pointer shows that the template was neither destroyed nor loaded a second time.
    EXPECT_EQ(Resources::Load<GameObject>("FX/Boom"), prefab);
}

}  // namespace
}  // namespace contenttest
