// Input scripts that place strokes in world metres: on the sand, or from the level's root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/sand/Level.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"
#include "tests/game/session/SessionFixture.h"

namespace {

using engine::InputScript;
using engine::Vector2;

class ScriptSpacesTest : public sessiontest::SessionTest {
protected:
    ScriptSpacesTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}

    // The shipped Gameplay scene on a level, a few frames in.
    game::Level& Start(int levelIndex) {
        engine::Prefs::SetInt("Recovery.Level", levelIndex);
        EXPECT_TRUE(harness.StartGame("Gameplay"));
        harness.Step(3);
        game::Level* level = game::GameManager::instance()->m_LevelController->GetCurrentLevel();
        EXPECT_NE(level, nullptr);
        return *level;
    }

    static std::uint8_t Space(const std::string& name) {
        std::string error;
        const std::optional<InputScript> s = InputScript::Parse(
            R"({"space": ")" + name + R"(", "frames": [{"frame": 1, "mouse": {"x": 0, "y": 0}}]})",
            "space.json", error);
        EXPECT_TRUE(s.has_value()) << error;
        return s ? s->entries()[0].space : 0;
    }
};

// Where the pixel of a script point digs: the point itself on the sand, at any window size.
TEST_F(ScriptSpacesTest, APointDigsWhereItSaysOnTheSand) {
    game::Level& level = Start(0);
    const struct {
        const char* space;
        Vector2 point;
        engine::Vector3 levelAt;  // where the level root is moved first
        Vector2 digs;             // world x, y of the sand point the pixel projects onto
        int width, height;
    } cases[] = {
        {"sand", {0, 0}, {}, {0, 0}, 540, 960},
        {"sand", {-1.5f, 3}, {}, {-1.5f, 3}, 540, 960},
        {"sand", {3.5f, -6.5f}, {}, {3.5f, -6.5f}, 540, 960},
        // A wider window shows more sand around the same point.
        {"sand", {-1.5f, 3}, {}, {-1.5f, 3}, 1080, 1200},
        {"level", {-1.5f, 3}, {}, {-1.5f, 3}, 540, 960},
        // A level built away from the origin: level points move with it.
        {"level", {-1.5f, 3}, {2, -1, 0}, {0.5f, 2}, 540, 960},
        {"sand", {-1.5f, 3}, {2, -1, 0}, {-1.5f, 3}, 540, 960},
    };
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        level.transform().SetPosition(c.levelAt);
        Vector2 pixel;
        ASSERT_TRUE(InputScript::PlacePoint(Space(c.space), c.point, pixel)) << c.space;
        engine::Vector3 world;
        ASSERT_TRUE(level.TryProjectPointer(
            engine::Camera::main()->ScreenPointToRay({pixel.x, pixel.y, 0}), world));
        EXPECT_NEAR(world.x, c.digs.x, 1e-3f) << c.space << " " << c.point.x << "," << c.point.y;
        EXPECT_NEAR(world.y, c.digs.y, 1e-3f) << c.space << " " << c.point.x << "," << c.point.y;
    }
}

// The first level's winning stroke written in metres wins as the pixel script does.
TEST_F(ScriptSpacesTest, AStrokeInMetresWinsALevel) {
    std::string error;
    std::optional<InputScript> script = InputScript::Parse(R"({"space": "sand", "frames": [
        {"frame": 60, "drag": {"from": [-0.24, 0.96], "to": [1.44, -3.19], "frames": 40}}]})",
                                                           "level1_sand.json", error);
    ASSERT_TRUE(script.has_value()) << error;
    engine::Engine::AddModule(std::make_unique<engine::InputScriptPlayer>(std::move(*script)));
    Start(0);
    harness.Step(200);
    EXPECT_TRUE(game::RecoverySession::Complete());
}

// Before there is a level nothing can be placed; the player skips those events.
TEST_F(ScriptSpacesTest, NoLevelPlacesNothing) {
    harness.EmptyScene();
    Vector2 pixel;
    EXPECT_FALSE(InputScript::PlacePoint(Space("sand"), {0, 0}, pixel));
    EXPECT_FALSE(InputScript::PlacePoint(Space("level"), {0, 0}, pixel));
}

}  // namespace
