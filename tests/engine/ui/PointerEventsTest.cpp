/*
 * Drives the UI's pointer handling on a 1080 x 1920 screen, where the canvas centre is (540, 960).
 * Some checks ask the event system directly which graphics lie under a point; others inject mouse
 * input and step frames, so that presses and releases travel through the engine to the buttons.
 * The fixture's canvas and event system are rebuilt for each test, and injected input takes effect
 * when the harness steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerEventData.h"
#include "testing/EngineHarness.h"
#include "testing/UiBuilder.h"

namespace {

using engine::Vector2;

class PointerEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_.EmptyScene();
        engine::Screen::SetSize(1080, 1920);
        canvas_ = &testkit::MakeCanvas("Canvas");
        events_ = &testkit::MakeEventSystem();
    }

    // Returns the names of the objects hit, in the order RaycastAll gives them. Layout is forced
    // first because the tests call this right after adding rects, before a frame has placed them.
    std::vector<std::string> HitsAt(Vector2 p) {
        engine::Canvas::ForceUpdateCanvases();
        engine::PointerEventData data;
        data.position = p;
        std::vector<engine::RaycastResult> hits;
        events_->RaycastAll(data, hits);
        std::vector<std::string> names;
        for (const auto& h : hits)
            names.push_back(h.gameObject->name());
        return names;
    }

    // Presses at from, moves to each point on the following frames, releases at the last.
    void Drag(std::vector<Vector2> path) {
        // The path must hold at least one point. Position and button go in before the same step,
        // so the press lands on the first point. With a single point the loop below does not run,
        // and the result is a tap.
        engine::Input::InjectMousePosition(path.front());
        engine::Input::InjectMouseButton(0, true);
        harness_.Step();
        // Each point gets a frame of its own while the button is held, so the movement is seen as
        // a drag and not as one jump to the end.
        for (std::size_t i = 1; i < path.size(); ++i) {
            engine::Input::InjectMousePosition(path[i]);
            harness_.Step();
        }
        engine::Input::InjectMouseButton(0, false);
        harness_.Step();
    }

    testkit::EngineHarness harness_;
    engine::Canvas* canvas_ = nullptr;
    engine::EventSystem* events_ = nullptr;
};

TEST_F(PointerEventsTest, RaycastAllListsHitsFrontToBack) {
    engine::GameObject& root = canvas_->gameObject();
    testkit::AddImage(root, "Back", testkit::Centered({0, 0}, {400, 400}));
    testkit::AddImage(root, "Front", testkit::Centered({50, 0}, {400, 400}));
    // Centred at y 1660 and reaching from 1610 to 1710, it is missed by a ray at (540, 960).
    testkit::AddImage(root, "Elsewhere", testkit::Centered({0, 700}, {100, 100}));
    // A second canvas drawn above, and a nested canvas that sorts itself above both.
    engine::Canvas& top = testkit::MakeCanvas("Top", 3);
    testkit::AddImage(top.gameObject(), "OnTop", testkit::Centered({}, {100, 100}));
    engine::RectTransform& layer =
        testkit::AddRect(root, "Layer", testkit::Centered({}, {100, 100}));
    auto* nested = layer.gameObject().AddComponent<engine::Canvas>();
    // Without its own sorting the nested canvas would be ordered with its parent; 20 puts Popup
    // ahead of OnTop, whose canvas has 3.
    nested->overrideSorting = true;
    nested->sortingOrder = 20;
    testkit::AddImage(layer.gameObject(), "Popup", testkit::Centered({}, {100, 100}));
    // Added last and large enough to cover the tested point, so only its cleared raycastTarget
    // keeps it out of the list.
    auto& quiet = testkit::AddImage(root, "NotATarget", testkit::Centered({}, {600, 600}));
    quiet.raycastTarget = false;

    EXPECT_EQ(HitsAt({540, 960}), (std::vector<std::string>{"Popup", "OnTop", "Front", "Back"}));
    // A disabled canvas hides its graphics from rays as from the eye.
    nested->SetEnabled(false);
    EXPECT_EQ(HitsAt({540, 960}), (std::vector<std::string>{"OnTop", "Front", "Back"}));
    // Back and Front reach down to y 760 and the quiet image to 660, so y 200 is below them all.
    EXPECT_TRUE(HitsAt({540, 200}).empty());
}

TEST_F(PointerEventsTest, CanvasGroupsStopRaysAndInteraction) {
    engine::RectTransform& panel =
        testkit::AddRect(canvas_->gameObject(), "Panel", testkit::Centered({}, {600, 600}));
    auto* group = panel.gameObject().AddComponent<engine::CanvasGroup>();
    engine::Button& button = testkit::AddButton(panel.gameObject(), "Button");
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    // With rays let through, the button is not hit at all, so the tap finds nothing to click.
    group->SetBlocksRaycasts(false);
    EXPECT_TRUE(HitsAt({540, 960}).empty());
    Drag({{540, 960}});
    EXPECT_EQ(clicks, 0);

    group->SetBlocksRaycasts(true);
    // The opposite case: the ray still finds the button, but the press does not become a click.
    group->SetInteractable(false);
    EXPECT_EQ(HitsAt({540, 960}), std::vector<std::string>{"Button"});
    EXPECT_FALSE(button.IsInteractable());
    Drag({{540, 960}});
    EXPECT_EQ(clicks, 0);
    // A group that ignores its parents decides alone.
    engine::RectTransform& inner = testkit::AddRect(panel.gameObject(), "Inner");
    auto* own = inner.gameObject().AddComponent<engine::CanvasGroup>();
    own->SetIgnoreParentGroups(true);
    engine::Button& free =
        testkit::AddButton(inner.gameObject(), "Free", testkit::Centered({0, 200}, {100, 100}));
    // Holds while the panel's group is still switched off, so the parent's setting is not what
    // decides here.
    EXPECT_TRUE(free.IsInteractable());

    group->SetInteractable(true);
    Drag({{540, 960}});
    EXPECT_EQ(clicks, 1);
    // The answer follows the group's own switch and the button's place in the hierarchy.
    group->SetInteractable(false);
    EXPECT_FALSE(button.IsInteractable());
    group->SetEnabled(false);
    EXPECT_TRUE(button.IsInteractable());
    group->SetEnabled(true);
    EXPECT_FALSE(button.IsInteractable());
    // The panel's group is enabled and not interactable at this point; moving the button out from
    // under it is enough to free it.
    button.transform().SetParent(&canvas_->transform(), false);
    EXPECT_TRUE(button.IsInteractable());
}

TEST_F(PointerEventsTest, AClickNeedsPressAndReleaseOnTheButtonWithinTheDragThreshold) {
    engine::Button& button =
        testkit::AddButton(canvas_->gameObject(), "Button", testkit::Centered({}, {300, 300}));
    // Gives the off-button points at y 1560 another graphic to land on; it spans y 1410 to 1710,
    // clear of the button's 810 to 1110.
    testkit::AddImage(canvas_->gameObject(), "Backdrop", testkit::Centered({0, 600}, {300, 300}));
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // The paths below are chosen around this value. The wobble strays about 7.2 and then 8.2
    // pixels from the press, under 10, while the drag goes 60 away and stays a drag even after it
    // returns.
    ASSERT_EQ(events_->pixelDragThreshold, 10);
    struct Case {
        const char* what;
        std::vector<Vector2> path;
        int clicks;
    };
    const Case cases[] = {
        {"a tap", {{540, 960}}, 1},
        {"a wobble inside the threshold", {{540, 960}, {546, 964}, {548, 962}}, 1},
        {"a drag beyond the threshold that comes back", {{540, 960}, {600, 960}, {540, 960}}, 0},
        {"pressed on, released off", {{540, 960}, {540, 1560}}, 0},
        {"pressed off, released on", {{540, 1560}, {540, 960}}, 0},
        {"pressed beside it", {{100, 100}}, 0},
    };
    for (const Case& c : cases) {
        // The cases share one button and one counter, so each has to start from zero.
        clicks = 0;
        Drag(c.path);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(PointerEventsTest, ButtonsTintTheirTargetByState) {
    engine::Button& button = testkit::AddButton(canvas_->gameObject(), "Button");
    engine::Graphic* target = button.targetGraphic.get();
    harness_.Step();
    EXPECT_EQ(target->tint(), button.colors.normalColor);
    engine::Input::InjectMousePosition({540, 960});
    engine::Input::InjectMouseButton(0, true);
    harness_.Step();
    EXPECT_EQ(target->tint(), button.colors.pressedColor);
    engine::Input::InjectMouseButton(0, false);
    harness_.Step();
    // The pointer still rests over the button, so the disabled tint has to win over any state that
    // comes from hovering.
    button.SetInteractable(false);
    harness_.Step();
    EXPECT_EQ(target->tint(), button.colors.disabledColor);
}

}  // namespace
