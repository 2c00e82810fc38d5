/*
 * Opens real drawing surfaces and checks what the engine makes of them: first a window on a
 * display, then an offscreen context that needs none. In the window test the requested size passes
 * through Platform into Screen, and a camera's background colour passes through the render module
 * into pixels that are read back. The window loop then runs a fixed number of frames on the real
 * clock. Platform and Screen are static, so each test ends by closing what it opened.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WindowLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

// Needs a display (scripts run it under a virtual one when they can); skipped without.
TEST(WindowTest, AWindowGivesScreenItsDrawableSizeAndShowsTheCameraClearColour) {
    if (!Platform::HasDisplay()) GTEST_SKIP() << "no display";
    testkit::EngineHarness harness;
    harness.EmptyScene();
    std::string error;
    Platform::WindowOptions options;
    options.title = "WindowTest";
    options.width = 180;
    options.height = 320;
    ASSERT_TRUE(Platform::OpenWindow(options, error)) << error;
    EXPECT_TRUE(Platform::hasWindow());
    EXPECT_EQ(Screen::width(), static_cast<int>(180 * Platform::pixelsPerPoint()));
    EXPECT_EQ(Screen::height(), static_cast<int>(320 * Platform::pixelsPerPoint()));

    Engine::AddModule(std::make_unique<EventPump>());
    std::unique_ptr<RenderModule> module = RenderModule::Create(error);
    ASSERT_NE(module, nullptr) << error;
    // The engine takes ownership in the next call and leaves the unique_ptr empty, so the pointer
    // needed for reading pixels is taken first.
    RenderModule* renderer = module.get();
    Engine::AddModule(std::move(module));
    GameObject& cam = harness.Create("Camera");
    cam.AddComponent<Camera>()->SetBackgroundColor(Color::Green());
    harness.Step();

    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->backend()->ReadPixels(rgba, w, h));
    EXPECT_EQ(w, Screen::width());
    // Four bytes a pixel, rows of w pixels: at 180 by 320 the centre is (160 * 180 + 90) * 4 =
    // 115560. Red is at that offset and green one byte on.
    const std::size_t centre = (static_cast<std::size_t>(h / 2) * w + w / 2) * 4;
    EXPECT_EQ(rgba[centre + 1], 255);
    EXPECT_EQ(rgba[centre], 0);
    Platform::SwapBuffers();

    // The loop paces real-clock frames to the target rate and stops at its frame limit.
    Application::SetTargetFrameRate(60);
    const std::int64_t before = Time::frameCount();
    EXPECT_EQ(WindowLoop::Run(6), 0);
    EXPECT_EQ(Time::frameCount(), before + 6);
    // Six frames have five gaps between them, so a paced run lasts at least about 5/60 s, or 83
    // ms.
    EXPECT_GT(Time::realtimeSinceStartup(), 5.0f / 60.0f);
    Engine::Shutdown();
    Platform::Close();
    EXPECT_FALSE(Platform::hasGL());
}

TEST(OffscreenContextTest, OpensWithoutAnyDisplayAndSizesTheScreen) {
    std::string error;
    ASSERT_TRUE(Platform::OpenOffscreen(64, 48, error)) << error;
    EXPECT_TRUE(Platform::hasGL());
    EXPECT_FALSE(Platform::hasWindow());
    EXPECT_EQ(Screen::width(), 64);
    EXPECT_EQ(Screen::height(), 48);
    EXPECT_NE(Platform::framebuffer(), 0u) << "surfaceless EGL draws into a framebuffer object";
    Platform::Close();
    EXPECT_FALSE(Platform::hasGL());
    Screen::Reset();
}

}  // namespace
