/*
 * Checks how Resources turns a path into a cached template, one of its components or a data asset,
 * and how it reports failure. Tests write JSON under resources/ and load it by the path below that
 * folder, without the extension. Templates live in a separate asset scene, where they stay
 * inactive, and repeated loads return the same pointer until the engine is reset. Failed loads
 * return null, and LoadWithErrors also fills a list with the reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;

using ResourcesTest = ContentTest;

TEST_F(ResourcesTest, LoadReturnsTheCachedTemplateItsComponentsOrADataAsset) {
    Write("resources/FX/Boom.json",
          R"({"name": "Boom", "components": [{"type": "Sphere", "fields": {"radius": 3}}]})");
    Write("resources/Sounds.json",
          R"({"assetType": "SoundBank", "fields": {"names": ["a"], "volume": 0.25}})");

    GameObject* boom = Resources::Load<GameObject>("FX/Boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("FX/Boom"), boom);
    EXPECT_EQ(boom->scene(), &SceneManager::assetScene());
    EXPECT_FALSE(boom->activeInHierarchy());
    Sphere* sphere = Resources::Load<Sphere>("FX/Boom");
    ASSERT_NE(sphere, nullptr);
    // Asking for a component goes through the same cached template, so no second object is built
    // for it.
    EXPECT_EQ(&sphere->gameObject(), boom);
    EXPECT_FLOAT_EQ(sphere->radius, 3.0f);

    SoundBank* bank = Resources::Load<SoundBank>("Sounds");
    ASSERT_NE(bank, nullptr);
    EXPECT_FLOAT_EQ(bank->volume, 0.25f);
    EXPECT_EQ(Resources::Load<SoundBank>("Sounds"), bank);

    // Of the wrong kind: null, not a crash.
    EXPECT_EQ(Resources::Load<SoundBank>("FX/Boom"), nullptr);
    // The file is a valid object template, but it carries no Mover.
    EXPECT_EQ(Resources::Load<Mover>("FX/Boom"), nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("Sounds"), nullptr);
}

TEST_F(ResourcesTest, AnEngineResetEmptiesTheCache) {
    Write("resources/FX/Boom.json", R"({"name": "Boom"})");
    ASSERT_NE(Resources::Load<GameObject>("FX/Boom"), nullptr);
    Engine::Init(true);
    // Must be read before the next load, which puts a root back into the asset scene.
    EXPECT_EQ(SceneManager::assetScene().rootCount(), 0u);
    GameObject* again = Resources::Load<GameObject>("FX/Boom");
    ASSERT_NE(again, nullptr);
    // The name is compared and not the address, because pointers from before the reset are stale
    // and a new object could reuse the same memory.
    EXPECT_EQ(again->name(), "Boom");
}

TEST_F(ResourcesTest, UnsafeOrMissingPathsGiveNullWithAReason) {
    Write("resources/Fine.json", R"({"name": "Fine"})");
    // Lies one level above resources/, so "../secret" names a file that exists. A null result
    // therefore has to come from the path rule, which the expected message confirms.
    Write("secret.json", R"({"name": "Secret"})");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"../secret", "must be relative and stay inside content/"},
        {"/etc/passwd", "must be relative and stay inside content/"},
        {"..", "must be relative and stay inside content/"},
        {"FX\\..\\..\\secret", "must be relative and stay inside content/"},
        {"", "must be relative and stay inside content/"},
        {"Nope", "missing file"},
    };
    for (const Case& c : cases) {
        // A new list for each case, so the count of one below belongs to this path alone.
        std::vector<ContentError> errors;
        EXPECT_EQ(Resources::LoadWithErrors<GameObject>(c.path, errors), nullptr) << c.path;
        ASSERT_EQ(errors.size(), 1u) << c.path << "\n" << Lines(errors);
        EXPECT_THAT(errors[0].message, ::testing::HasSubstr(c.message)) << c.path;
    }
    // Earlier refusals do not stop a valid path from loading.
    EXPECT_NE(Resources::Load<GameObject>("Fine"), nullptr);
}

TEST_F(ResourcesTest, ATemplateWithErrorsIsNotReturned) {
    Write("resources/Bad.json", R"({"name": "Bad", "components": [{"type": "Nope"}]})");
    std::vector<ContentError> errors;
    EXPECT_EQ(Resources::LoadWithErrors<GameObject>("Bad", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << Lines(errors);
    // The text joins the file, the position inside the JSON and the cause. Components are counted
    // from 0, so /components/0/type is the type of the first one.
    EXPECT_EQ(errors[0].ToString(),
              "resources/Bad.json: /components/0/type: unknown component type \"Nope\"");
    // With no roots at all the loop body does not run, and the test passes as well.
    for (GameObject* g : SceneManager::assetScene().GetRootGameObjects()) {
        EXPECT_NE(g->name(), "Bad") << "a failed template is not kept";
    }
}

}  // namespace
}  // namespace contenttest
