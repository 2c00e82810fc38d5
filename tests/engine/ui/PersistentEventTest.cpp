/*
 * Checks events that hold two kinds of listener: persistent ones, stored as a target object, a
 * component type name and a method name, and run-time callbacks. The tests attach a small counting
 * component to an object, invoke the event and read the counts back. The component has to be
 * registered under its type name before a listener can reach it, so each test does that first.
 */
#include <gtest/gtest.h>

#include "engine/content/Instantiate.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/ui/Button.h"
#include "testing/EngineHarness.h"

namespace {

// A component with click-bindable methods, registered for these tests.
class Counter : public engine::Behaviour {
public:
    int presses = 0;
    int last = 0;
    void Press() { ++presses; }
    void Add(int n) { last = n; }
    static void Reflect(engine::TypeBuilder<Counter>& t) {
        t.Method("Press", &Counter::Press).Method("Add", &Counter::Add);
    }
};

// Called at the start of each test. The lookup comes first because an earlier test in the same
// process may have registered the name already.
void RegisterCounter() {
    if (engine::TypeRegistry::Find("UiTestCounter") == nullptr)
        engine::TypeRegistry::Component<Counter>("UiTestCounter");
}

TEST(PersistentEventTest, ListenersAreDataReadableByMethodAndCalledInOrder) {
    RegisterCounter();
    testkit::EngineHarness harness;
    harness.EmptyScene();
    engine::GameObject& target = harness.Create("Target");
    auto* counter = target.AddComponent<Counter>();
    engine::PersistentEvent e;
    e.AddPersistentListener(&target, "UiTestCounter", "Press");
    engine::PersistentListener add;
    add.target = &target;
    add.component = "UiTestCounter";
    add.method = "Add";
    add.argumentKind = engine::PersistentListener::ArgumentKind::Int;
    add.intArgument = 7;
    // Built by hand because the listener carries an argument: with the kind set to Int, the stored
    // 7 is what Add receives and leaves in last.
    e.listeners.push_back(add);
    int runtime = 0;
    // Copies the count at the moment it is called, so 1 shows that Press had already run; called
    // first, it would have copied 0.
    e.AddListener([&] { runtime = counter->presses; });

    EXPECT_EQ(e.GetPersistentEventCount(), 2u);
    EXPECT_EQ(e.GetPersistentMethodName(1), "Add");
    EXPECT_EQ(e.GetPersistentMethodName(5), "");
    e.Invoke();
    EXPECT_EQ(counter->presses, 1);
    EXPECT_EQ(counter->last, 7);
    EXPECT_EQ(runtime, 1);  // run-time listeners come after the persistent ones

    // A destroyed target is skipped quietly; so is an event with its run-time listeners removed.
    e.RemoveAllListeners();
    EXPECT_EQ(e.GetPersistentEventCount(), 2u);
    // The run-time lambda reads counter, which goes away with its object, so it had to be removed
    // before this.
    engine::DestroyImmediate(&target);
    testing::internal::CaptureStderr();
    e.Invoke();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a gone target is no fault";
}

TEST(PersistentEventTest, AnUncallableListenerIsSkippedAndTheOthersStillRun) {
    RegisterCounter();
    testkit::EngineHarness harness;
    harness.EmptyScene();
    engine::GameObject& target = harness.Create("Target");
    auto* counter = target.AddComponent<Counter>();
    engine::PersistentEvent e;
    e.AddPersistentListener(&target, "UiTestCounter", "Explode");
    e.AddPersistentListener(&target, "NoSuchType", "Press");
    // The good listener stands last, so it is reached only if the two failures before it don't end
    // the call.
    e.AddPersistentListener(&target, "UiTestCounter", "Press");
    testing::internal::CaptureStderr();
    e.Invoke();
    e.Invoke();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(counter->presses, 2);
    // One warning per bad listener, not one per click.
    EXPECT_EQ(warnings.find("Explode"), warnings.rfind("Explode")) << warnings;
    // The find and rfind comparison also holds when the text is absent, so this is what proves
    // that the warning was written.
    EXPECT_NE(warnings.find("UiTestCounter.Explode"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("NoSuchType.Press"), std::string::npos) << warnings;
}

TEST(PersistentEventTest, ReplacingTheEventDropsEveryListenerAndCopiesKeepOnlyData) {
    RegisterCounter();
    testkit::EngineHarness harness;
    harness.EmptyScene();
    engine::GameObject& root = harness.Create("Root");
    auto* counter = root.AddComponent<Counter>();
    auto* button = root.AddComponent<engine::Button>();
    // The listener targets the button's own object, which lies inside what is copied below.
    button->onClick.AddPersistentListener(&root, "UiTestCounter", "Press");
    int runtime = 0;
    button->onClick.AddListener([&] { ++runtime; });

    // A copy's listener points into the copy; the run-time listener stays behind.
    engine::GameObject* copy = engine::Instantiate(root);
    auto* copyButton = copy->GetComponent<engine::Button>();
    ASSERT_NE(copyButton, nullptr);
    EXPECT_EQ(copyButton->onClick.GetPersistentEventCount(), 1u);
    EXPECT_EQ(copyButton->onClick.runtimeListenerCount(), 0u);
    copyButton->onClick.Invoke();
    EXPECT_EQ(copy->GetComponent<Counter>()->presses, 1);
    EXPECT_EQ(counter->presses, 0);

    // Assigning a fresh event discards persistent and run-time listeners alike, so the next Invoke
    // changes neither count.
    button->onClick = engine::PersistentEvent();
    button->onClick.Invoke();
    EXPECT_EQ(counter->presses, 0);
    EXPECT_EQ(runtime, 0);
}

}  // namespace
