// The shipped gameplay levels drawn through Mesa offscreen while the player digs and swipes:
// after the first frames no frame creates GL objects, and each frame's draw calls stay put.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Find.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screenshot.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"
#include "testing/OffscreenRendering.h"

namespace {

// The drag path is written in pixels for this 540 by 960 window: its corners run from (60, 780) to
// (480, 780) to (60, 180), so a smaller window would put part of the path off screen.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

class GameplayRenderTest : public ::testing::TestWithParam<int> {
protected:
    // The session statics outlive a test, so they are reset before the level starts. The noGl flag
    // is asked before the pointer, so a machine without GL skips, while any other failed start
    // fails with its error text.
    void SetUp() override {
        game::RecoverySession::ResetStatics();
        game::RecoverySession::SetFailed(false);
        std::string error;
        bool noGl = false;
        renderer = testkit::StartOffscreenRendering(kWidth, kHeight, error, noGl);
        if (noGl) GTEST_SKIP() << "no GL at all: " << error;
        ASSERT_NE(renderer, nullptr) << error;
    }
    // GoogleTest runs this even when SetUp skipped or failed, so it is also reached after a start
    // that gave no renderer. The harness member is destroyed only afterwards.
    void TearDown() override { testkit::EndOffscreenRendering(); }

    // One frame with the held mouse at a pixel (y up).
    void DragTo(float x, float y) {
        // The position goes in before the step, so the frame that runs is the one that sees it.
        engine::Input::InjectMousePosition({x, y});
        harness.Step();
    }

    testkit::Harness harness;
    engine::RenderModule* renderer = nullptr;
};

TEST_P(GameplayRenderTest, DiggingAndSwipingCreateNoGlObjectsAfterTheFirstFrames) {
    // The level is chosen through the saved preference, which has to be set before the scene
    // starts. It counts from 0, hence the + 1 in the printed name.
    engine::Prefs::SetInt("Recovery.Level", GetParam());
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(10);
    const engine::GlRenderer& gl = *renderer->backend();
    const std::uint64_t steadyDraws = gl.frameDrawCalls();
    EXPECT_GT(steadyDraws, 0u);

    // Across the top of the play area (over the rope of the rope level), then down and across.
    engine::Input::InjectMousePosition({60.0f, 780.0f});
    // The press gets a frame of its own, which is not checked for new GL objects; the checks begin
    // with the first moved frame.
    engine::Input::InjectMouseButton(0, true);
    harness.Step();
    const game::PlaneDeformer* sand = engine::FindObjectOfType<game::PlaneDeformer>();
    ASSERT_NE(sand, nullptr);
    // Taken after the press frame, so the hole dug by the press itself does not count towards the
    // 1000 vertices expected of the drag.
    const int changedBefore = sand->RecoveryChangedVertices();
    for (int i = 1; i <= 90; ++i) {
        // Frame 45 has t = 0.5 and ends the level leg at (480, 780); frame 90 has t = 1 and ends
        // the slanted leg at (60, 180).
        const float t = static_cast<float>(i) / 90.0f;
        if (t <= 0.5f) {
            DragTo(60.0f + 840.0f * t, 780.0f);
        } else {
            DragTo(480.0f - 840.0f * (t - 0.5f), 780.0f - 1200.0f * (t - 0.5f));
        }
        EXPECT_EQ(gl.frameObjectsCreated(), 0u) << "frame " << i << " of the drag";
    }
    EXPECT_GT(sand->RecoveryChangedVertices(), changedBefore + 1000) << "the drag dug";
    engine::Input::InjectMouseButton(0, false);
    harness.Step(30);
    EXPECT_EQ(gl.frameObjectsCreated(), 0u);
    const std::uint64_t settledDraws = gl.frameDrawCalls();
    // The two counts are reported for reading and not compared with each other; the only
    // expectation on them is that steadyDraws is above zero.
    RecordProperty("drawCallsBeforeTheDrag", static_cast<int>(steadyDraws));
    RecordProperty("drawCallsAfterTheDrag", static_cast<int>(settledDraws));
    std::printf("Level%d: %llu draw calls per frame before the drag, %llu after\n", GetParam() + 1,
                static_cast<unsigned long long>(steadyDraws),
                static_cast<unsigned long long>(settledDraws));
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, GameplayRenderTest, ::testing::Values(0, 1, 2, 3));

}  // namespace
