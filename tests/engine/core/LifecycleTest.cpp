/*
 * Drives a small engine through a test harness and compares the order in which lifecycle hooks run
 * with an expected text. Recorder components append entries such as "a.Awake" to one shared log,
 * and TakeLog returns what has gathered since the last call and empties it, so a bare TakeLog()
 * discards the entries of the setup steps. Time moves when a test calls harness.Step, one frame of
 * 1/60 s per step, or Engine::Frame with a length in seconds. Fixed steps are 0.02 s long, so a
 * frame may hold none, one or several of them. Small behaviours declared inside the tests act from
 * within the engine's own passes, where the timing of destruction and scene loading can be seen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Destroy.h"
#include "engine/core/Find.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "testing/AllocationCounter.h"
#include "testing/EngineHarness.h"
#include "tests/engine/core/Recorder.h"

using namespace engine;
using enginetest::AddRecorder;
using enginetest::Recorder;
using enginetest::TakeLog;

namespace {

struct LifecycleTest : ::testing::Test {
    testkit::EngineHarness harness;
    // The log outlives a single test, so it is emptied after the scene is reset; otherwise entries
    // from an earlier test or from the reset would show up in the first comparison.
    void SetUp() override {
        harness.EmptyScene();
        TakeLog();
    }
};

TEST_F(LifecycleTest, CreationRunsAwakeAndOnEnableAtOnceThenStartBeforeTheFirstUpdate) {
    GameObject& go = harness.Create("A");
    // The third argument makes the recorder log its FixedUpdate, Update and LateUpdate too.
    // Without it the log holds the one-time and switching hooks, which keeps most expected texts
    // short.
    AddRecorder(go, "a", true);
    AddRecorder(go, "b", true);
    // Both hooks of "a" come before those of "b" because they run inside the call that adds the
    // component, not in a later pass over the scene.
    EXPECT_EQ(TakeLog(), "a.Awake a.OnEnable b.Awake b.OnEnable");

    // 1/60 s is less than one fixed step, so the first frame has no FixedUpdate.
    harness.Step();
    // A pass covers all components before the next pass begins, so b.Start comes before a.Update.
    EXPECT_EQ(TakeLog(), "a.Start b.Start a.Update b.Update a.LateUpdate b.LateUpdate");
    harness.Step();
    // Two frames add up to 2/60 = 0.033 s, which passes the first 0.02 s step, so one FixedUpdate
    // runs ahead of Update. Start has had its turn and does not come back.
    EXPECT_EQ(TakeLog(), "a.FixedUpdate b.FixedUpdate a.Update b.Update a.LateUpdate b.LateUpdate");
}

TEST_F(LifecycleTest, PassesRunInHierarchyOrderThenComponentOrder) {
    GameObject& root = harness.Create("root");
    GameObject& child = harness.Create("child", &root.transform());
    GameObject& second = harness.Create("second");
    // The recorders are added in the reverse of the hierarchy order, so an engine that simply ran
    // components in order of creation would fail here.
    AddRecorder(second, "s", true);
    AddRecorder(child, "c", true);
    AddRecorder(root, "r1", true);
    AddRecorder(root, "r2", true);
    TakeLog();
    // Two frames get Start out of the way. The third then holds exactly one fixed step: 0.05 s
    // contains two steps of 0.02 s, and the second frame has used the first of them.
    harness.Step(2);
    TakeLog();
    harness.Step();
    // The child runs before "second", although both were created after root: the walk goes down
    // into a subtree before it moves on to the next root object.
    EXPECT_EQ(TakeLog(),
              "r1.FixedUpdate r2.FixedUpdate c.FixedUpdate s.FixedUpdate r1.Update r2.Update "
              "c.Update s.Update r1.LateUpdate r2.LateUpdate c.LateUpdate s.LateUpdate");
}

TEST_F(LifecycleTest, ActivationWakesOnlyWhatBecomesActiveInTheHierarchy) {
    GameObject& parent = harness.Create("parent");
    parent.SetActive(false);
    GameObject& child = harness.Create("child", &parent.transform());
    GameObject& hidden = harness.Create("hidden", &child.transform());
    hidden.SetActive(false);
    // Adding components under an inactive object logs nothing, since Awake waits until the object
    // is first active in the hierarchy.
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    AddRecorder(hidden, "h");
    Recorder& off = AddRecorder(child, "off");
    off.SetEnabled(false);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    // A disabled behaviour is woken but not enabled; an inactive child stays asleep.
    EXPECT_EQ(TakeLog(), "p.Awake p.OnEnable c.Awake c.OnEnable off.Awake");
    EXPECT_FALSE(hidden.activeInHierarchy());

    parent.SetActive(false);
    // "off" was woken but not enabled, so it gets no OnDisable. Enables and disables stay paired
    // for a component.
    EXPECT_EQ(TakeLog(), "p.OnDisable c.OnDisable");
    parent.SetActive(true);
    // Awake does not run a second time; reactivation brings OnEnable alone.
    EXPECT_EQ(TakeLog(), "p.OnEnable c.OnEnable");

    // Start waits until the behaviour is enabled.
    harness.Step();
    // One Start per component, although both were switched off and on again before their first
    // frame.
    EXPECT_EQ(TakeLog(), "p.Start c.Start");
    off.SetEnabled(true);
    // OnEnable answers the switch at once, while Start is left to the next frame.
    EXPECT_EQ(TakeLog(), "off.OnEnable");
    harness.Step();
    EXPECT_EQ(TakeLog(), "off.Start");
}

// Counts its enables and disables without touching the heap.
class Toggled : public Behaviour {
public:
    int enables = 0;
    int disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

TEST_F(LifecycleTest, SwitchingATreeOnAndOffAllocatesNothingOnceWarm) {
    // Three levels, two components on each object, and a hook that switches another tree.
    GameObject& root = harness.Create("root");
    GameObject& other = harness.Create("other");
    // Filled before the allocation count is read, so the growth of this vector is not charged to
    // the switching.
    std::vector<Toggled*> all;
    for (int i = 0; i < 3; ++i) {
        GameObject& mid = harness.Create("mid", &root.transform());
        for (int j = 0; j < 2; ++j) {
            GameObject& leaf = harness.Create("leaf", &mid.transform());
            all.push_back(leaf.AddComponent<Toggled>());
            all.push_back(leaf.AddComponent<Toggled>());
        }
        all.push_back(mid.AddComponent<Toggled>());
    }
    struct Follower : Behaviour {
        // Held as a Ref, so get() gives null when nothing is assigned or the target is gone, and
        // both hooks then do nothing.
        Ref<GameObject> other;
        void OnEnable() override {
            if (GameObject* g = other.get()) g->SetActive(true);
        }
        void OnDisable() override {
            if (GameObject* g = other.get()) g->SetActive(false);
        }
    };
    // AddComponent has already run OnEnable when the target is assigned, so that first call finds
    // an empty Ref. The later switches of root are the ones that reach the other tree.
    root.AddComponent<Follower>()->other = other;
    Toggled& inOther = *other.AddComponent<Toggled>();
    harness.Step();
    // One full cycle as a warm-up: whatever storage the engine keeps for switching may grow here,
    // before the baseline is taken.
    root.SetActive(false);
    root.SetActive(true);

    const std::uint64_t before = testkit::AllocationCount();
    for (int i = 0; i < 50; ++i) {
        root.SetActive(false);
        root.SetActive(true);
    }
    EXPECT_EQ(testkit::AllocationCount() - before, 0u);
    for (const Toggled* t : all) {
        // Enables: one when added, one in the warm-up and 50 in the loop make 52. Disables lack
        // the one from adding, so they come to 51.
        ASSERT_EQ(t->enables, 52);
        ASSERT_EQ(t->disables, 51);
    }
    // The component in the other tree is switched through the Follower hooks alone and still
    // arrives at 1 + 1 + 50.
    EXPECT_EQ(inOther.enables, 52);
    EXPECT_TRUE(other.activeInHierarchy());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& inactive = harness.Create("inactive");
    inactive.SetActive(false);
    GameObject& go = harness.Create("go");
    AddRecorder(go, "g");
    TakeLog();
    go.transform().SetParent(&inactive.transform());
    EXPECT_EQ(TakeLog(), "g.OnDisable");
    // The object's own active flag was not touched by the move, so leaving the inactive parent is
    // enough to enable it again.
    go.transform().SetParent(nullptr);
    EXPECT_EQ(TakeLog(), "g.OnEnable");
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTheDelayAndGoesChildrenFirst) {
    GameObject& parent = harness.Create("parent");
    GameObject& child = harness.Create("child", &parent.transform());
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> childRecorder(child.GetComponent<Recorder>());
    TakeLog();

    Destroy(parent, 0.5f);
    EXPECT_TRUE(parentRef);
    harness.Step(29);  // 29/60 s < 0.5 s
    // Drops the Start entries of the first frame, so that the next comparison holds the
    // destruction alone.
    TakeLog();
    EXPECT_TRUE(parentRef);
    // The 30th frame brings the time to 30/60 = 0.5 s, which reaches the delay.
    harness.Step();
    // An object finishes both of its hooks before its parent begins, so a parent can rely on
    // itself while its children are torn down.
    EXPECT_EQ(TakeLog(), "c.OnDisable c.OnDestroy p.OnDisable p.OnDestroy");
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRecorder);
}

TEST_F(LifecycleTest, DestroyedWithinAFrameStillRunsTheRestOfThatFrame) {
    GameObject& a = harness.Create("a");
    AddRecorder(a, "a", true);
    // Uses up Start and the frame without a fixed step, so the next frame shows a full set of
    // passes.
    harness.Step();
    TakeLog();
    struct Killer : Behaviour {
        Ref<GameObject> victim;
        // Runs in the Update pass, after a.Update, because k follows a in the hierarchy. The
        // request is queued and carried out when the frame ends.
        void Update() override { Destroy(victim.get()); }
    };
    GameObject& k = harness.Create("k");
    k.AddComponent<Killer>()->victim = a;
    harness.Step();
    // Killer starts after a in this frame's order; a's LateUpdate still runs, then it goes.
    EXPECT_EQ(TakeLog(), "a.FixedUpdate a.Update a.LateUpdate a.OnDisable a.OnDestroy");
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject& go = harness.Create("go");
    Recorder& r = AddRecorder(go, "r");
    Ref<Recorder> ref(r);
    TakeLog();
    Destroy(r);
    harness.Step();
    // Start still runs, because a queued component takes part in the frame until its end.
    EXPECT_EQ(TakeLog(), "r.Start r.OnDisable r.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go.GetComponent<Transform>(), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateRunsTheHooksNowAndNullsRefs) {
    GameObject& go = harness.Create("go");
    AddRecorder(go, "g");
    Ref<GameObject> ref(go);
    TakeLog();
    DestroyImmediate(&go);
    EXPECT_EQ(TakeLog(), "g.OnDisable g.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, SceneLoadDestroysTheOldSceneKeepsPersistentObjectsAndAnnouncesTheNewOne) {
    // The builder fills the new scene and reports success through its return value.
    SceneManager::SetSceneBuilder([](const std::string& name, Scene& scene) {
        GameObject* go = GameObject::CreateIn(scene, name + "-object");
        auto r = std::make_unique<Recorder>();
        // The label is set before the component is handed over, because its hooks log under that
        // name.
        r->label = name;
        r->logUpdates = false;
        go->AddComponent(std::move(r));
        // The object is added even for "Broken", so the failing load has something that must be
        // discarded unawakened.
        return name != "Broken";
    });
    GameObject& old = harness.Create("old");
    AddRecorder(old, "old");
    GameObject& kept = harness.Create("kept");
    AddRecorder(kept, "kept");
    DontDestroyOnLoad(kept);
    std::string announced;
    SceneManager::sceneLoaded.Add([&announced](Scene& s) {
        announced = s.name();
        // Written to the same log as the hooks, which pins the announcement to its place after
        // OnEnable of the new scene.
        enginetest::HookLog().push_back("sceneLoaded");
    });
    TakeLog();

    SceneManager::LoadScene("Next");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Test");  // not before the frame ends
    harness.Step();
    // The current frame completes with both Starts, then the old scene goes before the new one
    // wakes. "kept" gets no OnDisable, so it crosses the load without being switched off.
    EXPECT_EQ(TakeLog(),
              "old.Start kept.Start old.OnDisable old.OnDestroy Next.Awake Next.OnEnable "
              "sceneLoaded");
    EXPECT_EQ(announced, "Next");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Next");
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_EQ(GameObject::Find("old"), nullptr);
    harness.Step();
    EXPECT_EQ(TakeLog(), "Next.Start");

    // A scene that fails to load is not started, and the program is asked to stop with code 2.
    SceneManager::LoadScene("Broken");
    harness.Step();
    // There is no Broken.Awake and no sceneLoaded: objects made by a builder are not woken until
    // it has succeeded. The old scene is gone all the same.
    EXPECT_EQ(TakeLog(), "Next.OnDisable Next.OnDestroy");
    EXPECT_EQ(GameObject::Find("Broken-object"), nullptr);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 2);
}

TEST_F(LifecycleTest, AsyncSceneLoadFinishesOnALaterFrame) {
    SceneManager::SetSceneBuilder([](const std::string& name, Scene& scene) {
        GameObject::CreateIn(scene, name);
        return true;
    });
    struct Requester : Behaviour {
        std::shared_ptr<AsyncOperation> op;
        void Update() override {
            // The test on op limits this to one request; without it a later Update would start
            // another load.
            if (!op) op = SceneManager::LoadSceneAsync("Later");
        }
    };
    auto* requester = harness.Create("r").AddComponent<Requester>();
    harness.Step();
    // Keeps a share of the operation, because the requester belongs to the old scene and is
    // destroyed when the new one takes over.
    auto op = requester->op;
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Test");
    harness.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Later");
}

TEST_F(LifecycleTest, StartupHooksRunAroundTheFirstSceneLoad) {
    SceneManager::SetSceneBuilder([](const std::string& name, Scene& scene) {
        GameObject* go = GameObject::CreateIn(scene, name);
        auto r = std::make_unique<Recorder>();
        r->label = name;
        go->AddComponent(std::move(r));
        return true;
    });
    // Startup hooks stay registered for the life of the process, so a repeated run of this test in
    // the same process must not add them again and log the words twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        Application::AddStartupHook(Application::StartupPhase::BeforeFirstSceneLoad,
                                    [] { enginetest::HookLog().push_back("before"); });
        Application::AddStartupHook(Application::StartupPhase::AfterFirstSceneLoad,
                                    [] { enginetest::HookLog().push_back("after"); });
    }
    ASSERT_TRUE(Engine::StartFirstScene("First"));
    // No Start yet, since no frame has run. The "after" hook already sees a scene whose objects
    // are awake.
    EXPECT_EQ(TakeLog(), "before First.Awake First.OnEnable after");
}

TEST_F(LifecycleTest, FocusReachesActiveEnabledComponents) {
    GameObject& on = harness.Create("on");
    AddRecorder(on, "on");
    GameObject& off = harness.Create("off");
    AddRecorder(off, "off").SetEnabled(false);
    TakeLog();
    Application::SetFocus(false);
    // Repeating the current state sends nothing; the log below has one Blur for these two calls.
    Application::SetFocus(false);
    Application::SetFocus(true);
    EXPECT_EQ(TakeLog(), "on.Blur on.Focus");
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndAreCapped) {
    struct Counter : Behaviour {
        int fixed = 0;
        float delta = 0;
        void FixedUpdate() override {
            ++fixed;
            // Within FixedUpdate, deltaTime reads as the length of the fixed step and not that of
            // the frame.
            delta = Time::deltaTime();
        }
    };
    GameObject& go = harness.Create("c");
    auto* c = go.AddComponent<Counter>();
    harness.Step(61);  // Start on the first frame, then 60 frames = 1 s
    // One second holds 1 / 0.02 = 50 steps; one step of slack covers what is left over at either
    // end.
    EXPECT_NEAR(c->fixed, 50, 1);
    EXPECT_FLOAT_EQ(c->delta, 0.02f);

    c->fixed = 0;
    Time::SetTimeScale(0.5f);
    // At half speed 60 frames are worth 0.5 s of game time, hence 0.5 / 0.02 = 25 steps.
    harness.Step(60);
    EXPECT_NEAR(c->fixed, 25, 1);

    c->fixed = 0;
    Time::SetTimeScale(1);
    // Ten seconds would ask for 500 fixed steps in one frame.
    Engine::Frame(10.0);  // a stall: at most the cap
    EXPECT_EQ(c->fixed, Time::maximumFixedStepsPerFrame());
    c->fixed = 0;
    harness.Step();
    // The steps cut off by the cap are dropped. If they were carried over, this ordinary frame
    // would run many of them.
    EXPECT_LE(c->fixed, 1);
}

TEST_F(LifecycleTest, FindsObjectsAndComponentsWithAndWithoutInactiveOnes) {
    GameObject& root = harness.Create("root");
    GameObject& a = harness.Create("a", &root.transform());
    GameObject& b = harness.Create("b", &a.transform());
    AddRecorder(root, "r");
    AddRecorder(b, "b");
    // Hides b as well, since b is below a, although its own flag stays on.
    a.SetActive(false);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(GameObject::Find("root"), &root);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    // Inactive objects on the way up are passed over.
    EXPECT_EQ(b.GetComponentInParent<Recorder>(), root.GetComponent<Recorder>());
    // With inactive objects included, the search begins at the object itself and finds its own
    // component before that of root.
    EXPECT_EQ(b.GetComponentInParent<Recorder>(true), b.GetComponent<Recorder>());
    a.SetActive(true);
    EXPECT_EQ(GameObject::Find("root/a/b"), &b);
    // One on b itself and one on root; a has none.
    EXPECT_EQ(b.GetComponentsInParent<Recorder>().size(), 2u);
}

TEST_F(LifecycleTest, RefsReadNullOnceTheTargetIsGoneAndConvertToBaseTypes) {
    GameObject& go = harness.Create("go");
    Recorder& r = AddRecorder(go, "r");
    Ref<Recorder> derived(r);
    Ref<Behaviour> base = derived;
    Ref<Component> other(go.transform());
    EXPECT_TRUE(base == derived);
    // Refs of different types can be compared, and the result depends on the object they refer to.
    EXPECT_FALSE(base == other);
    DestroyImmediate(&go);
    EXPECT_FALSE(base);
    // Destroying the object takes its Transform along, so a Ref to any of its components goes null
    // too.
    EXPECT_FALSE(other);
    // A new object in the freed slot is not mistaken for the old one.
    GameObject& fresh = harness.Create("fresh");
    AddRecorder(fresh, "f");
    EXPECT_EQ(derived.get(), nullptr);
}

}  // namespace
