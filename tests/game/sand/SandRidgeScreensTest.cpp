// Two trenches dug side by side leave a thin ridge of sand between them, drawn through Mesa
// offscreen as the player sees it: the ridge stays whole along its length and no sliver of
// sand shows on either floor, for trenches along the grid and across it. One trench at angles
// across the grid meets the undug sand along a smooth edge on both walls, and trenches dug to
// the plane's edges end in walls of sand. With BURROW_SCREENS_DIR set the frames are written
// there as PNGs. Skips without any GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
    float radius = kDigRadius;
    // Where the trench's middle is seen: the camera stands this far to the left of it and below
    // it, so that the view meets its walls at a slant, as off the middle of the screen.
    float viewX = 0.0f;
    float viewY = 0.0f;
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

    // Reads the frame back into rgba (kWidth wide), and writes it to BURROW_SCREENS_DIR as
    // <shot>.png when that is set.
    void ReadFrame(const std::string& shot, std::vector<std::uint8_t>& rgba) const {
        int w = 0;
        int h = 0;
        ASSERT_TRUE(renderer->backend()->ReadPixels(rgba, w, h));
        ASSERT_EQ(w, kWidth);
        if (const char* dir = std::getenv("BURROW_SCREENS_DIR")) {
            std::string error;
            EXPECT_TRUE(engine::Screenshot::WritePng(std::string(dir) + "/" + shot + ".png", rgba,
                                                     w, h, error))
                << error;
        }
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
    ASSERT_NO_FATAL_FAILURE(ReadFrame(std::string("sand_ridge_") + GetParam().name, rgba));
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

// Where a screen row first turns from the wall's shade to the sand's, walking from column
// from by step (1 or -1): the sub-pixel column at which the brightness crosses level, or -1.
float EdgeInRow(const std::vector<std::uint8_t>& rgba, int row, int from, int step, float level) {
    const auto bright = [&](int x) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * kWidth + x) * 4];
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    };
    for (int x = from; x + step >= 0 && x + step < kWidth; x += step) {
        const float a = bright(x);
        const float b = bright(x + step);
        if (a < level && b >= level) return static_cast<float>(x) + step * (level - a) / (b - a);
    }
    return -1.0f;
}

// How far the points stray from the mean of their neighbours within reach rows either side,
// the largest, in pixels: teeth one per cell of the grid stray, a straight or gently curved
// edge does not.
float LargestStray(const std::vector<float>& cols, int reach) {
    float most = 0.0f;
    const int n = static_cast<int>(cols.size());
    for (int i = reach; i + reach < n; ++i) {
        float sum = 0.0f;
        for (int j = i - reach; j <= i + reach; ++j)
            sum += cols[static_cast<std::size_t>(j)];
        const float mean = sum / static_cast<float>(2 * reach + 1);
        most = std::max(most, std::abs(cols[static_cast<std::size_t>(i)] - mean));
    }
    return most;
}

using SandWall = SandRidge;

// One straight trench across the grid: both of its walls meet the undug sand along a straight
// edge on screen, not in teeth one per cell of the sand's grid.
TEST_P(SandWall, MeetsTheSandAlongAStraightEdge) {
    const float a = GetParam().degrees * 3.14159265f / 180.0f;
    const Vector3 along(std::cos(a), std::sin(a), 0.0f);
    const float half = 5.0f;
    engine::Camera::main()->transform().SetPosition(
        Vector3(-GetParam().viewX, -GetParam().viewY, -10.0f));
    level->DeformAlongLine(along * -half, along * half, GetParam().radius, 8.0f);
    harness.Step(2);
    std::vector<std::uint8_t> rgba;
    ASSERT_NO_FATAL_FAILURE(ReadFrame(std::string("sand_wall_") + GetParam().name, rgba));
    // The undug sand's brightness, darkest grain included, from a corner the trench misses.
    // (the first of these points, either side of the trench, that lies inside the frame)
    const Vector3 across(-along.y, along.x, 0.0f);
    const auto inside = [](Vector3 p) {
        return p.x >= 21.0f && p.x <= kWidth - 22.0f && p.y >= 21.0f && p.y <= kHeight - 22.0f;
    };
    Vector3 cs(-1.0f, -1.0f, 0.0f);
    for (const float out : {3.5f, -3.5f, 3.0f, -3.0f, 2.6f, -2.6f}) {
        cs = engine::Camera::main()->WorldToScreenPoint(along * 2.0f + across * out);
        if (inside(cs)) break;
    }
    ASSERT_TRUE(inside(cs)) << "no undug sand in the frame to compare with";
    const int cx = static_cast<int>(cs.x);
    const int cy = kHeight - 1 - static_cast<int>(cs.y);
    float sandLeast = 255.0f;
    for (int y = cy - 20; y <= cy + 20; ++y) {
        for (int x = cx - 20; x <= cx + 20; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            sandLeast = std::min(sandLeast, 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]);
        }
    }
    const float edgeLevel = sandLeast * 0.9f;
    // Rows that cross the trench's straight middle, away from its rounded ends.
    const Vector3 s0 = engine::Camera::main()->WorldToScreenPoint(along * -2.0f);
    const Vector3 s1 = engine::Camera::main()->WorldToScreenPoint(along * 2.0f);
    const int top = kHeight - 1 - static_cast<int>(std::max(s0.y, s1.y));
    const int bottom = kHeight - 1 - static_cast<int>(std::min(s0.y, s1.y));
    ASSERT_GT(bottom - top, 40) << "the trench runs too flat across the screen for rows";
    // No thin dark line crosses the undug sand (a rim's comb of spikes, one per cell): no pixel
    // well darker than the sand three pixels to either side of it.
    int spikes = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto bright = [&](int x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
        };
        for (int x = 3; x + 3 < kWidth; ++x) {
            const float side = std::min(bright(x - 3), bright(x + 3));
            spikes += side >= sandLeast && bright(x) < side - 12.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(spikes, 0) << "thin dark lines cross the sand along the rims";
    for (const int step : {1, -1}) {
        std::vector<float> cols;
        for (int row = top; row <= bottom; ++row) {
            // The centre line's column in this row.
            const float y0 = kHeight - 1 - s0.y;
            const float y1 = kHeight - 1 - s1.y;
            const float u = (static_cast<float>(row) - y0) / (y1 - y0);
            const float centre = s0.x + (s1.x - s0.x) * u;
            const float edge = EdgeInRow(rgba, row, static_cast<int>(centre), step, edgeLevel);
            if (edge < 0.0f) continue;
            cols.push_back(edge);
        }
        ASSERT_GT(cols.size(), 40u) << "no edge found on the side " << step;
        const float stray = LargestStray(cols, 12);
        std::printf("%s side %d: %zu rows, the edge strays at most %.2f px\n", GetParam().name,
                    step, cols.size(), static_cast<double>(stray));
        EXPECT_LT(stray, 0.4f) << "the wall's edge is toothed on the side " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, SandWall,
                         ::testing::Values(RidgeCase{"shallow", 25.0f}, RidgeCase{"slanted", 50.0f},
                                           RidgeCase{"steep", 70.0f},
                                           RidgeCase{"steep_back", 112.0f},
                                           RidgeCase{"slanted_back", 130.0f},
                                           RidgeCase{"upright_back", 100.0f},
                                           // a start line's narrower trench, off the middle
                                           // of the screen as in Level2
                                           RidgeCase{"narrow_back", 135.0f, 1.0f, 0.5f, 1.5f}));

using SandEdge = SandRidge;

// Trenches dug out past all four edges of the plane end in the block's side walls: nowhere in
// the frame does the camera's background show, neither at the sand's sides (beyond them at the
// floor's depth, which the view reaches) nor at its top and bottom.
TEST_F(SandEdge, ATrenchDugToAnEdgeEndsInAWallOfSand) {
    engine::Camera::main()->SetBackgroundColor(engine::Color(0.0f, 0.0f, 1.0f, 1.0f));
    level->DeformAlongLine(Vector3(-6.0f, 1.0f, 0.0f), Vector3(6.0f, 1.0f, 0.0f), kDigRadius, 8.0f);
    level->DeformAlongLine(Vector3(0.5f, -9.0f, 0.0f), Vector3(0.5f, 9.0f, 0.0f), kDigRadius, 8.0f);
    harness.Step(2);
    std::vector<std::uint8_t> rgba;
    ASSERT_NO_FATAL_FAILURE(ReadFrame("sand_edge_walls", rgba));
    int sky = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i] < 40 && rgba[i + 1] < 40 && rgba[i + 2] > 200) ++sky;
    }
    EXPECT_EQ(sky, 0) << "the background shows through where a trench meets an edge";
    // The ends of the side trench are sand, lit as a wall, not a hole in the picture.
    for (const float x : {-3.9f, 3.9f}) {
        EXPECT_TRUE(At(rgba, Vector3(x, 1.0f, 3.0f),
                       [](int r, int g, int b) { return r > 60 && r > g && g > b; }))
            << "no sand wall at x " << x;
    }
}

}  // namespace
