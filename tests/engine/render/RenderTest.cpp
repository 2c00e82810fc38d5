#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "testing/EngineHarness.h"
#include "testing/OffscreenRendering.h"

using namespace engine;

namespace {

constexpr int kWidth = 90;
constexpr int kHeight = 160;
const Color kClear{0.0f, 0.0f, 1.0f, 1.0f};

void ExpectColor(Color actual, Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 0.02f) << what;
    EXPECT_NEAR(actual.g, expected.g, 0.02f) << what;
    EXPECT_NEAR(actual.b, expected.b, 0.02f) << what;
}

// Renders through Mesa without a display, into an offscreen target, with the game's camera: at
// negative z looking along +Z.
class OffscreenTest : public ::testing::Test {
protected:
    testkit::EngineHarness harness;
    RenderModule* renderer = nullptr;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<Object>> assets;

    void SetUp() override {
        harness.EmptyScene();
        std::string error;
        bool noGl = false;
        renderer = testkit::StartOffscreenRendering(kWidth, kHeight, error, noGl);
        if (noGl) GTEST_SKIP() << "no GL at all: " << error;
        ASSERT_NE(renderer, nullptr) << error;
        GameObject& cam = harness.Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        camera = cam.AddComponent<Camera>();
        camera->SetBackgroundColor(kClear);
    }
    void TearDown() override { testkit::EndOffscreenRendering(); }

    template <class T>
    T* Keep(std::unique_ptr<T> asset) {
        T* raw = asset.get();
        assets.push_back(std::move(asset));
        return raw;
    }

    Material* MakeMaterial(ShaderKind shader, Color color) {
        auto m = std::make_unique<Material>(shader);
        m->SetColor(color);
        return Keep(std::move(m));
    }

    GameObject& MeshObject(const std::string& name, Mesh* mesh, Material* material) {
        GameObject& go = harness.Create(name);
        go.AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        go.AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        return go;
    }

    // The pixel at (x right, y up) of the frame just rendered.
    Color Pixel(int x, int y) const {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->backend()->ReadPixels(rgba, w, h));
        const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1.0f};
    }
    Color Centre() const { return Pixel(kWidth / 2, kHeight / 2); }
};

struct SurfaceCase {
    const char* name;
    ShaderKind shader;
    Color color;
    // What the screen shows at the quad: the light is set so that a surface facing the camera
    // gets ambient + diffuse = 1, and the sprite is half transparent over the blue clear colour.
    Color expected;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.name;
}

class SurfaceTest : public OffscreenTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceTest, AQuadInFrontOfTheCameraShowsItsColourAndTheCornerTheClearColour) {
    const SurfaceCase& c = GetParam();
    GameObject& sun = harness.Create("Sun");
    auto* light = sun.AddComponent<Light>();
    light->SetIntensity(0.6f);
    light->SetAmbientColor({0.4f, 0.4f, 0.4f, 1.0f});
    Material* material = MakeMaterial(c.shader, c.color);
    GameObject& quad = MeshObject("Quad", Keep(Mesh::MakeQuad(2.0f)), material);
    quad.transform().SetPosition({0, 0, 0});
    harness.Step();
    ExpectColor(Centre(), c.expected, "centre");
    ExpectColor(Pixel(0, 0), kClear, "bottom-left corner");
    ExpectColor(Pixel(kWidth - 1, kHeight - 1), kClear, "top-right corner");
}

INSTANTIATE_TEST_SUITE_P(
    Shaders, SurfaceTest,
    ::testing::Values(
        SurfaceCase{"Unlit", ShaderKind::Unlit, {1, 0, 0, 1}, {1, 0, 0, 1}},
        SurfaceCase{"Lit", ShaderKind::Lit, {0, 1, 0, 1}, {0, 1, 0, 1}},
        SurfaceCase{"Sprite", ShaderKind::Sprite, {1, 1, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}},
        // Flat sand at its surface keeps the sand colour.
        SurfaceCase{"Sand", ShaderKind::Sand, {0.9f, 0.8f, 0.5f, 1}, {0.9f, 0.8f, 0.5f, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(OffscreenTest, LitSurfacesTurnedAwayFromTheLightGetOnlyAmbient) {
    GameObject& sun = harness.Create("Sun");
    auto* light = sun.AddComponent<Light>();
    light->SetAmbientColor({0.25f, 0.25f, 0.25f, 1.0f});
    // The light shines towards the camera, onto the quad's back.
    sun.transform().SetEulerAngles({0, 180, 0});
    MeshObject("Quad", Keep(Mesh::MakeQuad(2.0f)), MakeMaterial(ShaderKind::Lit, Color::White()));
    harness.Step();
    ExpectColor(Centre(), {0.25f, 0.25f, 0.25f, 1}, "ambient only");
}

TEST_F(OffscreenTest, DugSandShowsTheFloorColourAndUndugSandItsOwn) {
    // An upright sand plane facing the camera: local +Y is world -Z.
    std::unique_ptr<Mesh> grid = Mesh::MakeGrid(6.0f, 6.0f, 30, 30);
    std::vector<Vector3> v = grid->vertices();
    for (Vector3& p : v) {
        // A trench 4 m deep (the floor) in a band across the middle.
        if (Mathf::Abs(p.x) < 1.0f) p.y = -4.0f;
    }
    grid->SetVertices(v);
    grid->RecalculateBounds();
    auto* sand = MakeMaterial(ShaderKind::Sand, {0.9f, 0.8f, 0.5f, 1});
    sand->SetVector({0.2f, 0.4f, 0.1f, 4.0f});
    GameObject& plane = MeshObject("Sand", Keep(std::move(grid)), sand);
    plane.transform().SetRotation(Quaternion::LookRotation(Vector3::Up(), Vector3::Back()));
    GameObject& sun = harness.Create("Sun");
    auto* light = sun.AddComponent<Light>();
    light->SetIntensity(0.6f);
    light->SetAmbientColor({0.4f, 0.4f, 0.4f, 1.0f});
    harness.Step();
    // The trench floor lies behind the surface; its normals still face the camera.
    ExpectColor(Centre(), {0.2f, 0.4f, 0.1f, 1}, "floor");
    const Vector3 undug = camera->WorldToScreenPoint({2.5f, 0, 0});
    ExpectColor(Pixel(static_cast<int>(undug.x), static_cast<int>(undug.y)), {0.9f, 0.8f, 0.5f, 1},
                "surface");
}

// After a dig only the rows it changed go to GL, at their place in the buffer, and the indices
// stay; a write of every vertex sends them all again.
TEST_F(OffscreenTest, ADigSendsOnlyTheRowsItChangedAndNoIndices) {
    constexpr int kCells = 30;
    constexpr std::size_t kRow = kCells + 1;
    Mesh* grid = Keep(Mesh::MakeGrid(6.0f, 6.0f, kCells, kCells));
    grid->MarkDynamic();
    auto* sand = MakeMaterial(ShaderKind::Sand, {0.9f, 0.8f, 0.5f, 1});
    sand->SetVector({0.2f, 0.4f, 0.1f, 4.0f});
    GameObject& plane = MeshObject("Sand", grid, sand);
    plane.transform().SetRotation(Quaternion::LookRotation(Vector3::Up(), Vector3::Back()));
    auto* light = harness.Create("Sun").AddComponent<Light>();
    light->SetIntensity(0.6f);
    light->SetAmbientColor({0.4f, 0.4f, 0.4f, 1.0f});
    harness.Step();
    const GlRenderer::MeshUploads loaded = renderer->backend()->uploadsOf(*grid);
    ASSERT_EQ(loaded.uploads, 1u);

    // A trench 4 m deep through the rows 13 to 17 (the middle of the plane), as a dig writes it.
    std::vector<Vector3> v = grid->vertices();
    const std::size_t first = 13 * kRow, end = 18 * kRow;
    for (std::size_t i = first; i < end; ++i)
        v[i].y = -4.0f;
    grid->UpdateVertices(first, v.data() + first, end - first);
    harness.Step();
    GlRenderer::MeshUploads dug = renderer->backend()->uploadsOf(*grid);
    EXPECT_EQ(dug.uploads, 2u);
    EXPECT_EQ(dug.lastFirstVertex, first);
    EXPECT_EQ(dug.lastVertexCount, end - first);
    EXPECT_EQ(dug.vertexBytes - loaded.vertexBytes, (end - first) * sizeof(RenderVertex));
    EXPECT_EQ(dug.indexBytes, loaded.indexBytes);
    // The rows landed where they belong: the trench's floor at the centre, sand beside it.
    ExpectColor(Centre(), {0.2f, 0.4f, 0.1f, 1}, "floor");
    const Vector3 undug = camera->WorldToScreenPoint({0, 2.5f, 0});
    ExpectColor(Pixel(static_cast<int>(undug.x), static_cast<int>(undug.y)), {0.9f, 0.8f, 0.5f, 1},
                "surface");

    grid->SetVertices(v);
    harness.Step();
    dug = renderer->backend()->uploadsOf(*grid);
    EXPECT_EQ(dug.lastFirstVertex, 0u);
    EXPECT_EQ(dug.lastVertexCount, v.size());
    EXPECT_EQ(dug.indexBytes, loaded.indexBytes);
}

TEST_F(OffscreenTest, TransparentSpritesBlendBackToFront) {
    Texture* white = Keep(std::make_unique<Texture>(4, 4));
    white->SetPixelsPerUnit(2.0f);
    // Added near first: drawing in the order added would put the far one on top.
    struct Layer {
        const char* name;
        float z;
        Color color;
    };
    for (const Layer& l :
         {Layer{"Near", -1.0f, {1, 0, 0, 0.5f}}, Layer{"Far", 1.0f, {0, 1, 0, 0.5f}}}) {
        GameObject& go = harness.Create(l.name);
        go.transform().SetPosition({0, 0, l.z});
        auto* sprite = go.AddComponent<SpriteRenderer>();
        sprite->SetSprite(white);
        sprite->SetColor(l.color);
    }
    harness.Step();
    // Far green over blue, then near red over that: (0.5, 0.25, 0.25).
    ExpectColor(Centre(), {0.5f, 0.25f, 0.25f, 1}, "red in front of green");
}

TEST_F(OffscreenTest, APropertyBlockRecoloursOneRendererAndNotTheSharedMaterial) {
    Material* shared = MakeMaterial(ShaderKind::Unlit, Color::Red());
    GameObject& left = MeshObject("Left", Keep(Mesh::MakeQuad(1.0f)), shared);
    left.transform().SetPosition({-1, 0, 0});
    GameObject& right = MeshObject("Right", Keep(Mesh::MakeQuad(1.0f)), shared);
    right.transform().SetPosition({1, 0, 0});
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color::Green());
    right.GetComponent<MeshRenderer>()->SetPropertyBlock(block);
    harness.Step();
    const Vector3 l = camera->WorldToScreenPoint({-1, 0, 0});
    const Vector3 r = camera->WorldToScreenPoint({1, 0, 0});
    ExpectColor(Pixel(static_cast<int>(l.x), static_cast<int>(l.y)), Color::Red(), "left");
    ExpectColor(Pixel(static_cast<int>(r.x), static_cast<int>(r.y)), Color::Green(), "right");
    EXPECT_EQ(shared->color(), Color::Red());
}

TEST_F(OffscreenTest, AScreenshotRoundTripsThroughAPngWithTheRightSizeAndOrientation) {
    // A red quad in the upper half of the screen.
    GameObject& quad = MeshObject("Quad", Keep(Mesh::MakeQuad(2.0f)),
                                  MakeMaterial(ShaderKind::Unlit, Color::Red()));
    quad.transform().SetPosition({0, 3, 0});
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("burrow-screenshot-test-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    std::filesystem::remove(path);
    Screenshot::Request(path, 2);
    harness.Step(3);
    std::string error;
    ASSERT_TRUE(Screenshot::Succeeded(error)) << error;

    int w = 0, h = 0, channels = 0;
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    std::filesystem::remove(path);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const Vector3 p = camera->WorldToScreenPoint({0, 3, 0});
    // PNG rows run top-down; the quad must be in the upper half of the file.
    const int row = kHeight - 1 - static_cast<int>(p.y);
    ASSERT_LT(row, kHeight / 2);
    const stbi_uc* px = png + (static_cast<std::size_t>(row) * w + static_cast<int>(p.x)) * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    const stbi_uc* mirrored =
        png + (static_cast<std::size_t>(kHeight - 1 - row) * w + static_cast<int>(p.x)) * 4;
    EXPECT_EQ(mirrored[2], 255) << "the mirrored spot shows the clear colour";
    stbi_image_free(png);
}

TEST_F(OffscreenTest, AScreenshotOfAFrameThatIsNeverRenderedIsReported) {
    Screenshot::Request("/tmp/burrow-never.png", 50);
    harness.Step(3);
    std::string error;
    EXPECT_FALSE(Screenshot::Succeeded(error));
    EXPECT_NE(error.find("frame 50"), std::string::npos) << error;
}

TEST_F(OffscreenTest, ARunningLevelCreatesNoGlObjectsPerFrame) {
    // A sand plane rewritten every frame, a sprite and a particle effect.
    Mesh* sandMesh = Keep(Mesh::MakeGrid(4.0f, 4.0f, 32, 32));
    sandMesh->MarkDynamic();
    MeshObject("Sand", sandMesh, MakeMaterial(ShaderKind::Sand, Color::White()));
    GameObject& fx = harness.Create("FX");
    auto* ps = fx.AddComponent<ParticleSystem>();
    ps->SetRateOverTime(200.0f);
    GameObject& sprite = harness.Create("Sprite");
    sprite.AddComponent<SpriteRenderer>()->SetSprite(Keep(std::make_unique<Texture>(8, 8)));

    harness.Step(2);
    const std::uint64_t created = renderer->backend()->objectsCreated();
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<Vector3> v = sandMesh->vertices();
        v[static_cast<std::size_t>(frame)].y -= 0.5f;
        sandMesh->SetVertices(v);
        harness.Step();
    }
    EXPECT_GT(ps->particleCount(), 100) << "the particles were really drawn";
    EXPECT_EQ(renderer->backend()->objectsCreated(), created);
}

}  // namespace
