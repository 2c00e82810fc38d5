// Two trenches dug side by side leave a thin ridge of sand between them, drawn through Mesa
// offscreen as the player sees it: the ridge stays whole along its length and no sliver of
// sand shows on either floor, for trenches along the grid and across it. With
// BURROW_SCREENS_DIR set the frames are written there as PNGs. Skips without any GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screenshot.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"
#include "tests/game/ShippedTemplate.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kDigRadius = 1.4f;  // the player's stroke
constexpr float kRidge = 0.5f;      // sand left between the two trenches
constexpr float kFloorDepth = 4.0f;

struct RidgeCase {
    const char* name;
    float degrees;  // the trenches' direction from the x axis
};

std::ostream& operator<<(std::ostream& os, const RidgeCase& c) {
    return os << c.name;
}

class SandRidge : public ::testing::TestWithParam<RidgeCase> {
protected:
    void SetUp() override {
        game::RecoverySession::ResetStatics();
        std::string error;
        if (!engine::Platform::hasGL() &&
            !engine::Platform::OpenOffscreen(kWidth, kHeight, error)) {
            GTEST_SKIP() << "no GL at all: " << error;
        }
        engine::Screen::SetSize(kWidth, kHeight);
        std::unique_ptr<engine::RenderModule> module = engine::RenderModule::Create(error);
        ASSERT_NE(module, nullptr) << error;
        renderer = module.get();
        engine::Engine::AddModule(std::move(module));
        harness.EmptyScene("Ridge");
        // The gameplay camera.
        GameObject& cam = harness.Create("Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition(Vector3(0.0f, 0.0f, -10.0f));
        auto* camera = cam.AddComponent<engine::Camera>();
        camera->SetFitWidthAspect(0.5625f);
        root = GameObject::Create("Level");
        root->SetActive(false);
        level = root->AddComponent<game::Level>();
        engine::Instantiate(gametest::ShippedTemplate("templates/sand/SandPlane"),
                            &root->transform());
        root->SetActive(true);
        harness.Step(1);
    }
    void TearDown() override {
        engine::Screenshot::Reset();
        engine::Engine::Shutdown();
        engine::Platform::Close();
    }

    // Whether the pixel where a world point is drawn passes a test.
    template <class Test>
    bool At(const std::vector<std::uint8_t>& rgba, Vector3 world, Test test) const {
        const Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        const int x = static_cast<int>(s.x);
        const int y = kHeight - 1 - static_cast<int>(s.y);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        return test(p[0], p[1], p[2]);
    }
    static bool Sand(int r, int g, int b) { return r > 200 && g > 160 && b > 90; }
    static bool Floor(int r, int g, int b) { return r < 170 && g < 120 && b < 90; }

    testkit::Harness harness;
    engine::RenderModule* renderer = nullptr;
    GameObject* root = nullptr;
    game::Level* level = nullptr;
};

TEST_P(SandRidge, StaysWholeWithNoSliversOnTheFloors) {
    const float a = GetParam().degrees * 3.14159265f / 180.0f;
    const Vector3 along(std::cos(a), std::sin(a), 0.0f);
    const Vector3 across(-along.y, along.x, 0.0f);
    const float half = 2.2f;                          // half a trench's length
    const float offset = kDigRadius + kRidge * 0.5f;  // a trench's centre line from the ridge's
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 c = across * (side * offset);
        level->DeformAlongLine(c - along * half, c + along * half, kDigRadius, 8.0f);
    }
    harness.Step(2);
    std::vector<std::uint8_t> rgba;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(renderer->backend()->ReadPixels(rgba, w, h));
    ASSERT_EQ(w, kWidth);
    if (const char* dir = std::getenv("BURROW_SCREENS_DIR")) {
        std::string error;
        EXPECT_TRUE(engine::Screenshot::WritePng(
            std::string(dir) + "/sand_ridge_" + GetParam().name + ".png", rgba, w, h, error))
            << error;
    }
    // Along the whole length, away from the rounded ends: sand on the ridge's middle, the
    // floor colour over the middle of each trench's flat floor.
    int ridgeGaps = 0;
    int slivers = 0;
    for (float t = -half + 0.6f; t <= half - 0.6f; t += 0.05f) {
        const Vector3 p = along * t;
        ridgeGaps += At(rgba, p, Sand) ? 0 : 1;
        for (const float side : {-1.0f, 1.0f}) {
            for (const float k : {-0.3f, 0.0f, 0.3f}) {
                const Vector3 f = p + across * (side * (offset + k)) + Vector3(0, 0, kFloorDepth);
                slivers += At(rgba, f, Floor) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(ridgeGaps, 0) << "the ridge is broken";
    EXPECT_EQ(slivers, 0) << "sand shows on a trench's floor";
}

INSTANTIATE_TEST_SUITE_P(Directions, SandRidge,
                         ::testing::Values(RidgeCase{"level", 0.0f}, RidgeCase{"upright", 90.0f},
                                           RidgeCase{"slanted", 35.0f}));

}  // namespace
