/*
 * Builds a small content folder on disk, loads a scene from it and checks that the JSON fields
 * arrive in the render components, or that bad ones are reported. The fixture writes the project,
 * a material and a texture before it creates the harness on that folder. Each test then writes its
 * own Level scene before loading it. One test starts the game and inspects the live objects, the
 * other loads into a bare scene to collect the errors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "testing/EngineHarness.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// A content folder with a scene that uses every kind of render asset.
class RenderContentTest : public ::testing::Test {
protected:
    // One folder per test: tests may run in parallel processes.
    fs::path root = fs::temp_directory_path() /
                    ("burrow-render-content-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Held by pointer because it takes the folder as an option and is created only after SetUp has
    // filled it.
    std::unique_ptr<testkit::EngineHarness> harness;

    void SetUp() override {
        // Scene files name components by string, so the types are registered before any content is
        // read.
        RegisterRenderTypes();
        // A run that was cut short may have left files here that would mix with the new ones.
        fs::remove_all(root);
        Write("project.json", R"({"firstScene": "Level", "tags": ["MainCamera"]})");
        Write("materials/Sand.json", R"({"assetType": "Material", "fields": {
            "shader": "Sand", "color": [0.9, 0.8, 0.5, 1], "vector": [0.2, 0.1, 0.05, 4]}})");
        // A 2 x 1 PNG: red on the left, green on the right.
        std::string error;
        fs::create_directories(root / "textures");
        // Four bytes of RGBA per pixel, so eight bytes for the two pixels. This does not go
        // through Write, which is why the folder is made by hand above.
        ASSERT_TRUE(Screenshot::WritePng((root / "textures/Eye.png").string(),
                                         {255, 0, 0, 255, 0, 255, 0, 255}, 2, 1, error))
            << error;
        harness = std::make_unique<testkit::EngineHarness>(
            testkit::EngineHarness::Options{root.string()});
    }
    void TearDown() override {
        // The harness goes first, so nothing is still using the folder when it is deleted.
        harness.reset();
        fs::remove_all(root);
    }

    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read right away.
        std::ofstream(root / relative) << text;
    }
};

TEST_F(RenderContentTest, ASceneResolvesBuiltInMeshesMaterialsAndPngSprites) {
    Write("scenes/Level.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "clearFlags": "Depth"}}]},
      {"name": "Ball", "components": [
         {"type": "MeshFilter", "fields": {"mesh": {"asset": "builtin/Sphere"}}},
         {"type": "MeshRenderer", "fields": {"material": {"asset": "materials/Sand"}, "sortingOrder": 2}}]},
      {"name": "Eye", "components": [
         {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "textures/Eye.png"}, "flipX": true}}]},
      {"name": "Spray", "components": [
         {"type": "ParticleSystem", "fields": {"startLifetime": [0.5, 1.5], "startSize": 0.2,
            "bursts": [{"time": 0, "count": 7}], "rateOverTime": 0,
            "shape": {"type": "Sphere", "radius": 0.3}}}]}
    ]})");
    ASSERT_TRUE(harness->StartGame("Level"));

    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50.0f);
    EXPECT_EQ(camera->clearFlags(), Camera::ClearFlags::Depth);

    GameObject* ball = GameObject::Find("Ball");
    ASSERT_NE(ball, nullptr);
    const Mesh* sphere = ball->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(sphere, nullptr);
    // The same pointer, not just an equal mesh: a scene reference resolves to the shared built-in
    // object.
    EXPECT_EQ(sphere, BuiltinMeshes::Get("builtin/Sphere"));
    // Extents are half sizes, so the built-in sphere has a diameter of 1.
    EXPECT_FLOAT_EQ(sphere->bounds().extents.x, 0.5f);
    const Material* sand = ball->GetComponent<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->shader(), ShaderKind::Sand);
    EXPECT_EQ(sand->vector(), Vector4(0.2f, 0.1f, 0.05f, 4.0f));
    EXPECT_EQ(ball->GetComponent<MeshRenderer>()->sortingOrder(), 2);

    const SpriteRenderer* eye = GameObject::Find("Eye")->GetComponent<SpriteRenderer>();
    ASSERT_NE(eye->sprite(), nullptr);
    EXPECT_EQ(eye->sprite()->width(), 2);
    // Red is still the left pixel although flipX is set: flipping belongs to the renderer and
    // leaves the texture data alone.
    EXPECT_EQ(eye->sprite()->GetPixel(0, 0), Color::Red());
    EXPECT_TRUE(eye->flipX());

    // A burst at time 0 needs one frame to fire. With a rate of 0, the 7 particles can come only
    // from the burst.
    harness->Step();
    const ParticleSystem* spray = GameObject::Find("Spray")->GetComponent<ParticleSystem>();
    EXPECT_EQ(spray->particleCount(), 7) << "played on awake, burst on its first frame";
    for (const auto& p : spray->particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.5f);
    }
}

TEST_F(RenderContentTest, ABadRenderFieldIsAContentErrorWithItsPointer) {
    Write("scenes/Level.json", R"({"objects": [
      {"name": "Spray", "components": [
         {"type": "ParticleSystem", "fields": {"startLifetime": "long"}}]},
      {"name": "Ball", "components": [
         {"type": "MeshRenderer", "fields": {"material": {"asset": "builtin/Quad"}}}]}
    ]})");
    // The built-in quad has to exist, so that the material field fails for naming an asset of the
    // wrong type and not for naming an unknown one.
    BuiltinMeshes::Install();
    Scene& scene = SceneManager::CreateScene("Check");
    std::vector<ContentError> errors;
    EXPECT_FALSE(LoadSceneInto("Level", scene, errors));
    // One load reports both faults, so loading goes on past the first bad field. The assertion
    // also guards the indexing below.
    ASSERT_EQ(errors.size(), 2u);
    // A JSON pointer with indices counted from 0: the first object's first component. Errors come
    // in the order of the file.
    EXPECT_EQ(errors[0].pointer, "/objects/0/components/0/fields/startLifetime");
    EXPECT_THAT(errors[0].message, HasSubstr("a number or [min, max]"));
    EXPECT_EQ(errors[1].pointer, "/objects/1/components/0/fields/material");
    EXPECT_THAT(errors[1].message, HasSubstr("not a Material"));
}

}  // namespace
