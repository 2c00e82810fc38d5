#include <gtest/gtest.h>

#include <vector>

#include "game/ui/RecoveryUI.h"
#include "testing/UiBuilder.h"
#include "tests/game/input/InputFixture.h"

namespace {

using engine::Vector2;

// The sand test level with an interface over it: one button centred on the screen point of a
// sand position, reaching 1.5 m to either side (beyond the 1 m dig radius), and the wiring
// that asks the interface about the pointer.
class DragOverButtonTest : public inputtest::InputTest {
protected:
    void AddButtonOver(Vector2 world) {
        engine::Canvas& canvas = testkit::MakeCanvas("Canvas");
        engine::Canvas::ForceUpdateCanvases();
        const float s = canvas.scaleFactor();
        const Vector2 p = Pixel(world);
        const float side = 2.0f * (Pixel({world.x + 1.5f, world.y}).x - p.x);
        testkit::UiRect r{{0, 0}, {0, 0}, {0.5f, 0.5f}, {p.x / s, p.y / s}, {side / s, side / s}};
        button_ = &testkit::AddButton(canvas.gameObject(), "Button", r);
        testkit::MakeEventSystem();
        harness.Create("GameUI").AddComponent<game::RecoveryUI>();
        engine::Canvas::ForceUpdateCanvases();
    }
    bool OverButton(Vector2 world) const {
        return button_->GetComponent<engine::RectTransform>()->worldRect().Contains(Pixel(world));
    }
    engine::Button* button_ = nullptr;
};

TEST_F(DragOverButtonTest, ADragDigsNothingOverAButtonAndStartsWithAHoleOnceOffIt) {
    Begin();
    const Vector2 from(-2.0f, -2.0f);
    AddButtonOver(from);
    int clicks = 0;
    button_->onClick.AddListener([&] { ++clicks; });
    std::vector<Vector2> path;
    for (int i = 0; i <= 18; ++i)
        path.push_back({from.x + 0.25f * static_cast<float>(i), from.y});
    MouseDown(path.front());
    harness.Step();
    std::size_t firstOff = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        MouseTo(path[i]);
        harness.Step();
        if (firstOff == 0 && !OverButton(path[i])) firstOff = i;
    }
    MouseUp();
    harness.Step();
    ASSERT_GT(firstOff, 1u) << "the button covers the start of the drag";
    EXPECT_TRUE(Undug(path.front())) << "nothing is dug under the button";
    EXPECT_TRUE(Dug(path[firstOff])) << "the first point off the button is a hole";
    EXPECT_TRUE(Dug(path.back()));
    EXPECT_TRUE(Dug(path[(firstOff + path.size()) / 2])) << "then a trench";
    EXPECT_EQ(clicks, 0) << "a drag off the button is not a click";

    // The same drag beside the button digs from its first point.
    const float beside = 3.5f;
    MouseDown({path.front().x, from.y + beside});
    harness.Step();
    for (std::size_t i = 1; i < path.size(); ++i) {
        MouseTo({path[i].x, from.y + beside});
        harness.Step();
    }
    MouseUp();
    harness.Step();
    for (const Vector2& p : path)
        EXPECT_TRUE(Dug({p.x, p.y + beside})) << p.x;
}

}  // namespace
