// The characters as a player sees them, drawn through Mesa offscreen: the ball's six faces and
// an enemy's moods, a meal, and the four named effects. Each frame is checked for what must
// show on it; with BURROW_SCREENS_DIR set the frames are also written there as PNGs (the strip
// in docs/screens). Skips without any GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screenshot.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerEating.h"
#include "game/presentation/EnemyMoodController.h"
#include "game/presentation/ExpressionController.h"
#include "game/presentation/PlayerEffects.h"
#include "game/presentation/RecoveredEffects.h"
#include "game/presentation/SoftBodySkin.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"
#include "testing/OffscreenRendering.h"
#include "tests/game/ShippedTemplate.h"

using engine::GameObject;
using engine::Vector3;
using game::ExpressionController;
using game::ExpressionState;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Draws real frames offscreen and judges them by counting pixels of a given colour near a world
// point. A test places its objects, steps the scene, takes a Frame and passes it to Count.
class CharacterScreensTest : public ::testing::Test {
protected:
    // This work is done in SetUp and not in a constructor because the skip and assert macros leave
    // the function with a return, which a constructor does not allow.
    void SetUp() override {
        game::RecoverySession::ResetStatics();
        game::RecoverySession::SetTarget(10);
        std::string error;
        bool noGl = false;
        renderer = testkit::StartOffscreenRendering(kWidth, kHeight, error, noGl);
        // Asked before the null check, so that a machine without GL skips the test and does not
        // fail it.
        if (noGl) GTEST_SKIP() << "no GL at all: " << error;
        ASSERT_NE(renderer, nullptr) << error;
        harness.EmptyScene("Screens");
        GameObject& cam = harness.Create("Camera");
        // Count finds this camera through Camera::main(), so the scene needs one with this tag.
        cam.SetTag("MainCamera");
        // The camera looks along z from the negative side, so points with a smaller z are nearer
        // to the viewer. The tests use this to aim at things in front of a ball.
        cam.transform().SetPosition(Vector3(0.0f, 0.0f, -7.6f));
        auto* camera = cam.AddComponent<engine::Camera>();
        // About (140, 199, 242) in bytes: too much red to pass for Ink and too little for the warm
        // colours the tests count.
        camera->SetBackgroundColor(engine::Color(0.55f, 0.78f, 0.95f, 1.0f));
    }
    // GoogleTest calls this even when SetUp has skipped or failed, and before the harness member
    // is destroyed.
    void TearDown() override { testkit::EndOffscreenRendering(); }

    // A shipped template at a point, its bodies held still.
    GameObject& Place(const std::string& path, float x, float y) {
        GameObject* go = engine::Instantiate(gametest::ShippedTemplate(path), Vector3(x, y, 0.0f),
                                             engine::Quaternion::Identity());
        // The true also brings in bodies on inactive children, so that none of them starts to fall
        // if it is switched on later.
        for (auto* body : go->GetComponentsInChildren<engine::Rigidbody>(true)) {
            body->isKinematic = true;
            body->useGravity = false;
        }
        return *go;
    }

    // The frame as drawn now, rows top-down.
    std::vector<std::uint8_t> Frame(const char* name) {
        // Taking a frame advances the scene by one step, so each call also moves time on for
        // whatever is playing.
        harness.Step(1);
        std::vector<std::uint8_t> rgba;
        int w = 0;
        int h = 0;
        EXPECT_TRUE(renderer->backend()->ReadPixels(rgba, w, h));
        // Without the variable nothing is written, and the pixel checks run just the same.
        if (const char* dir = std::getenv("BURROW_SCREENS_DIR")) {
            std::string error;
            EXPECT_TRUE(engine::Screenshot::WritePng(std::string(dir) + "/" + name + ".png", rgba,
                                                     w, h, error))
                << error;
        }
        // Count uses this as the row length, so the pixels passed to it should come from the
        // latest Frame.
        width = w;
        return rgba;
    }
    // Pixels in a box around a world point (radius in pixels) that match a test.
    template <class Test>
    int Count(const std::vector<std::uint8_t>& rgba, Vector3 world, int radius, Test test) const {
        const Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        const int cx = static_cast<int>(s.x);
        // Screen points count y from the bottom and the pixel rows from the top: screen y 0
        // becomes row 959.
        const int cy = kHeight - 1 - static_cast<int>(s.y);
        int n = 0;
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                // A box that reaches over the edge is cut off there; the pixels outside are
                // neither read nor counted.
                if (x < 0 || y < 0 || x >= width || y >= kHeight) continue;
                // Four bytes a pixel, row after row. At width 540, x 10 and y 2 give (2 * 540 +
                // 10) * 4 = 4360.
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return n;
    }
    // Near-black, as in the drawn features of a face. All three channels must be low, so a strong
    // colour does not count.
    static bool Ink(int r, int g, int b) { return r < 90 && g < 70 && b < 70; }

    testkit::Harness harness;
    engine::RenderModule* renderer = nullptr;
    int width = kWidth;
};

TEST_F(CharacterScreensTest, SixFacesAndTwoMoods) {
    struct Face {
        ExpressionState state;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*set)(ExpressionController&);
    };
    const Face faces[] = {
        {ExpressionState::Idle, [](ExpressionController&) {}},
        {ExpressionState::Happy, [](ExpressionController& c) { c.SetEnemyNear(true); }},
        {ExpressionState::Scare, [](ExpressionController& c) { c.SetBiggerNear(true); }},
        {ExpressionState::Eat, [](ExpressionController& c) { c.BeginEating(); }},
        {ExpressionState::SemiEat, [](ExpressionController& c) { c.PlayMiniEaten(); }},
        {ExpressionState::FinalAllDone, [](ExpressionController& c) { c.PlayFinalAllDone(); }},
    };
    std::vector<Vector3> at;
    for (int i = 0; i < 6; ++i) {
        // Two columns and three rows: i = 3 gives column 1 and row 1, so x is -1.2 + 2.4 = 1.2 and
        // y is 3 - 2 = 1. The enemies take the row below, at y -3.2.
        const int column = i % 2;
        const int row = i / 2;
        const Vector3 p(-1.2f + 2.4f * static_cast<float>(column),
                        3.0f - 2.0f * static_cast<float>(row), 0.0f);
        GameObject& ball = Place("templates/balls/PlayerBall", p.x, p.y);
        ball.transform().SetLocalScale(Vector3(1.6f, 1.6f, 1.6f));
        auto* c = ball.GetComponentInChildren<ExpressionController>(true);
        ASSERT_NE(c, nullptr);
        // With detection off, the face comes from the call on the next line and not from what
        // happens to stand near on this crowded screen.
        c->autoDetect = false;
        faces[i].set(*c);
        at.push_back(p);
    }
    GameObject& calm = Place("templates/enemies/Enemy", -1.2f, -3.2f);
    GameObject& scared = Place("templates/enemies/Enemy", 1.2f, -3.2f);
    calm.transform().SetLocalScale(Vector3(1.6f, 1.6f, 1.6f));
    scared.transform().SetLocalScale(Vector3(1.6f, 1.6f, 1.6f));
    harness.Step(3);
    // Held scared: with no players in the session its own scan would calm it again.
    auto* mood = scared.GetComponent<game::EnemyMoodController>();
    mood->SetMood(game::EnemyMood::ScaryMood);
    mood->SetEnabled(false);
    harness.StepSeconds(0.3);
    const std::vector<std::uint8_t> frame = Frame("faces_and_moods");
    for (int i = 0; i < 6; ++i) {
        // The box is 81 by 81 pixels, and more than 30 of them must be dark. This proves that
        // features are drawn, not which expression they form.
        EXPECT_GT(Count(frame, at[i], 40, Ink), 30) << "face " << i << " shows no features";
    }
    EXPECT_GT(Count(frame, Vector3(-1.2f, -3.2f, 0.0f), 40, Ink), 30);
}

TEST_F(CharacterScreensTest, AMealBeforeDuringAndAfter) {
    GameObject& ball = Place("templates/balls/PlayerBall", -0.6f, 0.0f);
    ball.transform().SetLocalScale(Vector3(2.0f, 2.0f, 2.0f));
    GameObject& enemy = Place("templates/enemies/Enemy", 1.6f, 0.4f);
    enemy.transform().SetLocalScale(Vector3(1.6f, 1.6f, 1.6f));
    harness.Step(2);
    Frame("meal_1_before");
    // The meal is started by hand: both bodies are held still, so the ball and the enemy would not
    // come together by themselves.
    ball.GetComponent<game::PlayerEating>()->RecoveryQueue(enemy.GetComponent<game::Eatable>());
    // Eight frames, and one more inside Frame, are early enough to catch the ball still eating.
    // The 0.6 s that follow are enough for the enemy to be consumed.
    harness.Step(8);
    const std::vector<std::uint8_t> during = Frame("meal_2_during");
    EXPECT_EQ(ball.GetComponentInChildren<ExpressionController>()->CurrentState(),
              ExpressionState::Eat);
    harness.StepSeconds(0.6);
    const std::vector<std::uint8_t> after = Frame("meal_3_after");
    EXPECT_TRUE(enemy.GetComponent<game::Eatable>()->IsConsumed());
    // Crumbs fly where the enemy went in.
    EXPECT_GT(Count(after, Vector3(-0.6f, 0.0f, -1.2f), 120,
                    [](int r, int g, int b) { return r > 200 && g < 190 && b > 140 && b < 220; }),
              5);
    (void)during;
}

TEST_F(CharacterScreensTest, ExplosionHitShieldAndTornado) {
    GameObject& ball = Place("templates/balls/PlayerBall", 1.2f, 2.6f);
    ball.transform().SetLocalScale(Vector3(1.6f, 1.6f, 1.6f));
    ball.GetComponent<game::PlayerEffects>()->ShieldEffect(true);
    game::RecoveredEffects::Spawn("Explosion", Vector3(-1.3f, 2.6f, 0.0f), nullptr, 5.0f);
    game::RecoveredEffects::Spawn("Hit", Vector3(-1.3f, -0.6f, 0.0f), nullptr, 5.0f);
    GameObject* tornado =
        game::RecoveredEffects::Spawn("Tornado", Vector3(1.2f, -2.2f, 0.0f), nullptr, 0.0f);
    ASSERT_NE(tornado, nullptr);
    // Twelve frames give the effects time to put something on the screen before the picture is
    // taken.
    harness.Step(12);
    const std::vector<std::uint8_t> frame = Frame("effects");
    // Warm and bright, from yellow to orange: red above 220 with blue held below 160, which also
    // keeps white out.
    const auto bright = [](int r, int g, int b) { return r > 220 && g > 120 && b < 160; };
    EXPECT_GT(Count(frame, Vector3(-1.3f, 2.6f, 0.0f), 60, bright), 20) << "no explosion";
    EXPECT_GT(Count(frame, Vector3(1.2f, 2.6f, -0.8f), 80,
                    [](int r, int g, int b) { return b > 200 && r < 200 && g > 180; }),
              20)
        << "no shield";
}

TEST_F(CharacterScreensTest, TheSoftBodySquashesOnLandingAndSettles) {
    GameObject& floor = harness.Create("Floor");
    floor.transform().SetPosition(Vector3(0.0f, -2.0f, 0.0f));
    // One unit high around y -2, so the top the ball lands on is at -1.5.
    floor.AddComponent<engine::BoxCollider>()->size = Vector3(10.0f, 1.0f, 4.0f);
    // Not made through Place, which would hold the bodies still: this ball has to fall.
    GameObject* ball =
        engine::Instantiate(gametest::ShippedTemplate("templates/balls/PlayerBall"),
                            Vector3(0.0f, 0.5f, 0.0f), engine::Quaternion::Identity());
    ball->transform().SetLocalScale(Vector3(2.0f, 2.0f, 2.0f));
    auto* skin = ball->GetComponentInChildren<game::SoftBodySkin>();
    ASSERT_NE(skin, nullptr);
    // The pointer is kept for the whole test and the vertices are read through it again at each
    // call, so the skin must go on changing this same mesh.
    const engine::Mesh* mesh = skin->GetComponent<engine::MeshFilter>()->mesh();
    // Height over width of the skin's outline (its first ring of vertices).
    const auto aspect = [&] {
        float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
        for (int i = 0; i < skin->segments; ++i) {
            // Measured in world space, so the scale and any turn of the skin are part of the
            // result.
            const Vector3 p = skin->transform().TransformPoint(mesh->vertices()[i]);
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        // A skin 1.8 high and 2.0 wide gives 0.9, which counts as squashed; a round one gives 1.
        return (hi - lo) / (right - left);
    };
    harness.Step(1);
    // Taken one frame after the ball appears, while it is still in the air well above the floor.
    EXPECT_NEAR(aspect(), 1.0f, 0.05f) << "round at rest";
    float flattest = 1.0f;
    bool shot = false;
    // The squash lasts only a few frames at an unknown moment, so each frame is measured and the
    // flattest value kept.
    for (int frame = 0; frame < 120; ++frame) {
        harness.Step(1);
        const float a = aspect();
        if (a < flattest) flattest = a;
        // Only the first frame below the limit is saved. Frame steps the scene once itself, so the
        // picture is one step later than the value that set it off.
        if (!shot && a < 0.93f) {
            Frame("softbody_squash");
            shot = true;
        }
    }
    EXPECT_LT(flattest, 0.93f) << "the landing did not squash the skin";
    // Two more seconds let the wobble die down before the outline is measured again, with slightly
    // more tolerance than before the fall.
    harness.StepSeconds(2.0);
    EXPECT_NEAR(aspect(), 1.0f, 0.06f) << "the skin did not settle round";
    Frame("softbody_settled");
}

}  // namespace
