/*
 * Tests the runtime type information used to build components and call their methods by name. One
 * test looks up a type, invokes methods with JSON arguments and checks that unsuitable calls
 * return false. The other loads a scene with a derived component and checks that inherited members
 * work through the derived type's own entry.
 */
#include <gtest/gtest.h>

#include "engine/content/JsonAccess.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;
using nlohmann::json;

using TypeRegistryTest = ContentTest;

TEST_F(TypeRegistryTest, InvokeMethodCallsWithAFittingArgumentAndRefusesTheRest) {
    SceneManager::CreateScene("Test");
    Probe* probe = GameObject::Create("P")->AddComponent<Probe>();
    const TypeInfo* type = TypeRegistry::Find("Probe");
    ASSERT_NE(type, nullptr);

    // A null argument stands for a call without one.
    EXPECT_TRUE(type->InvokeMethod(*probe, "Play", nullptr));
    EXPECT_EQ(probe->plays, 1);
    EXPECT_TRUE(type->InvokeMethod(*probe, "SetCount", 12));
    EXPECT_EQ(probe->count, 12);
    EXPECT_TRUE(type->InvokeMethod(*probe, "SetSpeed", 0.5));
    EXPECT_FLOAT_EQ(probe->speed, 0.5f);
    EXPECT_TRUE(type->InvokeMethod(*probe, "SetFlag", true));
    EXPECT_TRUE(probe->flag);
    EXPECT_TRUE(type->InvokeMethod(*probe, "SetLabel", "go"));
    EXPECT_EQ(probe->label, "go");

    struct Refused {
        const char* method;
        json argument;
    };
    // Arguments are not converted to fit: 1.5 is not cut down to 1, and 1 is not taken as true.
    const Refused refused[] = {
        {"Nope", nullptr},      // no such method
        {"Play", 3},            // takes no argument
        {"SetCount", "x"},      // wants an integer
        {"SetCount", 1.5},      // not a whole number
        {"SetFlag", 1},         // wants a boolean
        {"SetLabel", nullptr},  // wants a string
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(type->InvokeMethod(*probe, r.method, r.argument))
            << r.method << "(" << r.argument.dump() << ")";
    }
    // These are still the values set by the accepted calls, so a refused call changes nothing
    // before it returns false.
    EXPECT_EQ(probe->plays, 1);
    EXPECT_EQ(probe->count, 12);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->label, "go");
    EXPECT_TRUE(type->HasMethod("SetLabel"));
    EXPECT_FALSE(type->HasMethod("Nope"));

    // A method of one type is not called on an object of another.
    Mover* mover = GameObject::Create("M")->AddComponent<Mover>();
    // The type is still the one found for Probe, and the mismatch with the object gives false.
    EXPECT_FALSE(type->InvokeMethod(*mover, "Play", nullptr));
}

TEST_F(TypeRegistryTest, ADerivedTypeInheritsTheFieldsAndMethodsOfItsBase) {
    Write("scenes/Main.json", R"({"objects": [{"name": "R", "components": [
      {"type": "Runner", "fields": {"legs": 4, "pace": 2.5}}]}]})");
    // Loading makes Main the active scene, and its single object R is then root 0.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main"));
    Runner* runner = SceneManager::GetActiveScene().GetRootGameObjects()[0]->GetComponent<Runner>();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->legs, 4);
    EXPECT_FLOAT_EQ(runner->pace, 2.5f);

    const TypeInfo* type = TypeRegistry::Find("Runner");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->base, TypeRegistry::Find("Walker"));
    // The derived type's list holds inherited and own fields together, with legs first, so code
    // that walks it need not follow base as well.
    ASSERT_EQ(type->fields.size(), 2u);
    EXPECT_EQ(type->fields[0].name, "legs");
    EXPECT_TRUE(type->InvokeMethod(*runner, "Stomp", nullptr));
    EXPECT_EQ(runner->stomps, 1);
    // Create returns an owning temporary that lives until the end of this statement, so the raw
    // pointer is only used within it. The cast shows that the object is really a Runner and not
    // just its base.
    EXPECT_NE(dynamic_cast<Runner*>(type->Create().get()), nullptr);
    // An abstract base is never made, by content or by the registry.
    EXPECT_EQ(TypeRegistry::Find("Walker")->Create(), nullptr);
}

}  // namespace
}  // namespace contenttest
