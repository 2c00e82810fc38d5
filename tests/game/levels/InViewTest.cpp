// What a player must watch or reach starts on screen and clear of the interface: every ball,
// enemy and bee of every shipped level, on the narrowest phone and at 9:16, once the level has
// settled (and bees at their start, before they fly).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerBall.h"
#include "game/hazards/BeeController3D.h"
#include "tests/game/levels/LevelList.h"
#include "tests/game/session/SessionFixture.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The interface a character must not start under: the top bar's badges and buttons and the
// booster bar.
const char* const kInterface[] = {
    "Canvas/HUDPanel/LevelPill",     "Canvas/HUDPanel/ProgressPill",
    "Canvas/HUDPanel/CoinPill",      "Canvas/HUDPanel/HomeButton",
    "Canvas/HUDPanel/RetryButton",   "Canvas/HUDPanel/Power_UP/Shield",
    "Canvas/HUDPanel/Power_UP/Sand", "Canvas/HUDPanel/Power_UP/Magnet",
};

// A bee without a sphere of its own is about this big.
constexpr float kDefaultRadius = 0.4f;

// A piece of the interface on screen: its rect with the corners its image rounds off.
struct Box {
    Vector2 min, max;
    float cornerRadius;  // pixels
    std::string name;
};

struct Circle {
    Vector2 centre;
    float radius;  // pixels
};

// The body's sphere (not a trigger) as the camera draws it, in screen pixels.
Circle OnScreen(const GameObject& go, const engine::Camera& camera) {
    float radius = 0.0f;
    const Vector3 s = go.transform().lossyScale();
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    for (const auto* sphere : go.GetComponents<engine::SphereCollider>()) {
        if (!sphere->isTrigger) radius = std::max(radius, sphere->radius * scale);
    }
    if (radius <= 0.0f) radius = kDefaultRadius;
    const Vector3 centre = go.transform().position();
    const Vector3 c = camera.WorldToScreenPoint(centre);
    const Vector3 edge = camera.WorldToScreenPoint(centre + Vector3(radius, 0, 0));
    return {{c.x, c.y}, std::fabs(edge.x - c.x)};
}

std::vector<Box> Interface() {
    std::vector<Box> out;
    for (const char* path : kInterface) {
        const GameObject* go = GameObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        if (go == nullptr || !go->activeInHierarchy()) continue;
        const auto* rect = go->GetComponent<engine::RectTransform>();
        if (rect == nullptr) continue;
        Vector2 corners[4];
        rect->GetWorldCorners(corners);
        Box b{corners[0], corners[0], 0.0f, path};
        for (const Vector2& p : corners) {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
        // A round button is a circle on screen, not its square.
        if (const auto* image = go->GetComponent<engine::Image>();
            image != nullptr && rect->rect().width > 0.0f) {
            const float pixels = (b.max.x - b.min.x) / rect->rect().width;
            b.cornerRadius = std::min(
                {image->cornerRadius * pixels, (b.max.x - b.min.x) / 2, (b.max.y - b.min.y) / 2});
        }
        out.push_back(b);
    }
    return out;
}

// What is wrong with where a character is drawn: off the screen, or under a piece of the
// interface; empty when nothing is.
std::string Problem(const Circle& c, const std::vector<Box>& interface) {
    std::ostringstream out;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (c.centre.x - c.radius < 0 || c.centre.x + c.radius > w || c.centre.y - c.radius < 0 ||
        c.centre.y + c.radius > h) {
        out << "partly off the screen";
    }
    for (const Box& b : interface) {
        const float r = b.cornerRadius;
        const float dx = std::max({b.min.x + r - c.centre.x, 0.0f, c.centre.x - b.max.x + r});
        const float dy = std::max({b.min.y + r - c.centre.y, 0.0f, c.centre.y - b.max.y + r});
        if (std::sqrt(dx * dx + dy * dy) < c.radius + r)
            out << (out.tellp() > 0 ? ", " : "") << "under " << b.name;
    }
    if (out.tellp() > 0)
        out << " (centre " << c.centre.x << ", " << c.centre.y << " px, radius " << c.radius << ")";
    return out.str();
}

struct Size {
    int width, height;
};

// The narrowest phone the game is laid out for, and 9:16.
const Size kSizes[] = {{360, 800}, {540, 960}};

class InViewTest : public sessiontest::SessionTest,
                   public ::testing::WithParamInterface<std::tuple<std::string, int>> {
protected:
    InViewTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}
};

TEST_P(InViewTest, BallsEnemiesAndBeesStartOnScreenAndClearOfTheInterface) {
    const std::string& level = std::get<0>(GetParam());
    const Size size = kSizes[std::get<1>(GetParam())];
    const int index = leveltest::ShippedLevelIndex(level);
    ASSERT_GE(index, 0) << level << " is not in the level list";
    engine::Screen::SetSize(size.width, size.height);
    engine::Prefs::SetInt("Recovery.Level", index);
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(2);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    for (const auto* bee : engine::FindObjectsOfType<game::BeeController3D>()) {
        EXPECT_EQ(Problem(OnScreen(bee->gameObject(), *camera), Interface()), "")
            << "the bee " << bee->gameObject().name() << " at its start";
    }
    // Balls and enemies come to rest in their start holes.
    harness.Step(118);
    const std::vector<Box> interface = Interface();
    for (const auto* ball : engine::FindObjectsOfType<game::PlayerBall>()) {
        EXPECT_EQ(Problem(OnScreen(ball->gameObject(), *camera), interface), "")
            << "the ball " << ball->gameObject().name();
    }
    for (const auto* enemy : engine::FindObjectsOfType<game::Eatable>()) {
        EXPECT_EQ(Problem(OnScreen(enemy->gameObject(), *camera), interface), "")
            << "the enemy " << enemy->gameObject().name();
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, InViewTest,
                         ::testing::Combine(::testing::ValuesIn(leveltest::ShippedLevels()),
                                            ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, int>>& p) {
                             const Size size = kSizes[std::get<1>(p.param)];
                             return std::get<0>(p.param) + "_" + std::to_string(size.width) + "x" +
                                    std::to_string(size.height);
                         });

}  // namespace
