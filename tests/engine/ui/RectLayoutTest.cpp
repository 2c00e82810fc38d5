#include <gtest/gtest.h>

#include <functional>

#include "engine/content/Instantiate.h"
#include "engine/core/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "testing/EngineHarness.h"
#include "testing/UiBuilder.h"

namespace {

using engine::RectTransform;
using engine::Vector2;

void ExpectRect(const RectTransform& rt, float x, float y, float w, float h, const char* what) {
    const RectTransform::Rect r = rt.worldRect();
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

TEST(RectLayoutTest, AnchorsAndPivotsFollowTheScreenAtEveryShape) {
    struct Case {
        int width, height;
        // The scaler's factor: the geometric blend of the width and height ratios to 1080 x 1920.
        float scale;
    };
    const Case cases[] = {
        {540, 960, 0.5f},       // the default window: exactly half the reference
        {1080, 1920, 1.0f},     // the reference itself
        {443, 960, 0.452870f},  // a narrow phone: sqrt(443/1080 * 960/1920)
        {700, 500, 0.410826f},  // landscape: sqrt(700/1080 * 500/1920)
    };
    for (const Case& c : cases) {
        testkit::EngineHarness harness;
        harness.EmptyScene();
        engine::Screen::SetSize(c.width, c.height);
        engine::Canvas& canvas = testkit::MakeCanvas("Canvas");
        engine::GameObject& root = canvas.gameObject();
        // Stretched over the screen, 20 units in from every edge.
        RectTransform& panel =
            testkit::AddRect(root, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
        panel.SetOffsetMin({20, 20});
        panel.SetOffsetMax({-20, -20});
        // Pinned to the top-right corner by its own top-right corner.
        RectTransform& corner =
            testkit::AddRect(root, "Corner", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {200, 100}});
        // Sitting on the bottom edge, centred, by its bottom middle.
        RectTransform& bottom = testkit::AddRect(
            root, "Bottom", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {300, 120}});
        // Inside the corner element, centred on it and scaled twice by its transform.
        RectTransform& inner =
            testkit::AddRect(corner.gameObject(), "Inner", testkit::Centered({}, {50, 20}));
        inner.transform().SetLocalScale({2, 2, 1});
        engine::Canvas::ForceUpdateCanvases();

        const float s = c.scale;
        const float W = static_cast<float>(c.width);
        const float H = static_cast<float>(c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(canvas.scaleFactor(), s, 1e-4f);
        ExpectRect(panel, 20 * s, 20 * s, W - 40 * s, H - 40 * s, "panel");
        ExpectRect(corner, W - 240 * s, H - 140 * s, 200 * s, 100 * s, "corner");
        ExpectRect(bottom, W / 2 - 150 * s, 60 * s, 300 * s, 120 * s, "bottom");
        ExpectRect(inner, W - 140 * s - 50 * s, H - 90 * s - 20 * s, 100 * s, 40 * s, "inner");
        // The rect in its own space keeps canvas units; the pivot is its origin.
        EXPECT_NEAR(corner.rect().x, -200.0f, 1e-3f);
        EXPECT_NEAR(corner.rect().y, -100.0f, 1e-3f);
        Vector2 corners[4];
        bottom.GetWorldCorners(corners);
        EXPECT_NEAR(corners[1].y, 180 * s, 0.01f);          // upper-left
        EXPECT_NEAR(corners[3].x, W / 2 + 150 * s, 0.01f);  // lower-right
    }
}

TEST(RectLayoutTest, ALandscapeMatchAppliesOnlyToScreensWiderThanTall) {
    struct Case {
        int width, height;
        float landscapeMatch;
        float scale;
    };
    const Case cases[] = {
        {700, 500, 1.0f, 500.0f / 1920.0f},  // sideways: the reference's whole height fits
        {700, 500, -1.0f, 0.410826f},        // none set: the blend of 0.5, as in portrait
        {443, 960, 1.0f, 0.452870f},         // portrait keeps its blend
        {960, 960, 1.0f, 0.666667f},         // square is not landscape: sqrt(960/1080 * 960/1920)
        {1688, 780, 0.0f, 1688.0f / 1080.0f},
    };
    for (const Case& c : cases) {
        testkit::EngineHarness harness;
        harness.EmptyScene();
        engine::Screen::SetSize(c.width, c.height);
        engine::Canvas& canvas = testkit::MakeCanvas("Canvas");
        canvas.gameObject().GetComponent<engine::CanvasScaler>()->landscapeMatchWidthOrHeight =
            c.landscapeMatch;
        RectTransform& top = testkit::AddRect(canvas.gameObject(), "Top",
                                              {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {}, {100, 1920}});
        engine::Canvas::ForceUpdateCanvases();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        // Matched to the height, a column as tall as the reference fills the screen exactly.
        if (c.landscapeMatch == 1.0f && c.width > c.height)
            ExpectRect(top, c.width / 2.0f - 50 * c.scale, 0, 100 * c.scale, c.height, "column");
    }
}

TEST(RectLayoutTest, OffsetsAndSizeDeltaDescribeTheSameRect) {
    testkit::EngineHarness harness;
    harness.EmptyScene();
    engine::Screen::SetSize(1080, 1920);
    engine::Canvas& canvas = testkit::MakeCanvas("Canvas");
    RectTransform& rt = testkit::AddRect(
        canvas.gameObject(), "R", {{0.25f, 0.5f}, {0.75f, 0.5f}, {0, 1}, {10, -5}, {40, 80}});
    EXPECT_EQ(rt.offsetMin().x, 10.0f);
    EXPECT_EQ(rt.offsetMin().y, -85.0f);
    EXPECT_EQ(rt.offsetMax().x, 50.0f);
    EXPECT_EQ(rt.offsetMax().y, -5.0f);
    rt.SetOffsetMax({0, 0});
    engine::Canvas::ForceUpdateCanvases();
    // Left edge and bottom stay where they were; the rect now ends at the anchors.
    ExpectRect(rt, 270 + 10, 960 - 85, 540 - 10, 85, "after SetOffsetMax");
}

// A canvas on a 1080 x 1920 screen (one pixel per unit), a panel at its centre, a probe inside
// the panel and a spare rect elsewhere, laid out by a first frame.
struct LaidOutScreen {
    testkit::EngineHarness harness;
    engine::Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* probe = nullptr;
    RectTransform* spare = nullptr;

    LaidOutScreen() {
        harness.EmptyScene();
        engine::Screen::SetSize(1080, 1920);
        canvas = &testkit::MakeCanvas("Canvas");
        panel = &testkit::AddRect(canvas->gameObject(), "Panel", testkit::Centered({}, {400, 200}));
        probe = &testkit::AddRect(panel->gameObject(), "Probe", testkit::Centered({}, {100, 50}));
        spare = &testkit::AddRect(canvas->gameObject(), "Spare",
                                  testkit::Centered({-300, 500}, {100, 100}));
        harness.Step(1);
    }
};

TEST(RectLayoutTest, AChangeAfterALaidOutFrameShowsOnTheNextFrame) {
    struct Case {
        const char* what;
        // Makes the change and returns the rect to look at.
        std::function<RectTransform*(LaidOutScreen&)> change;
        float x, y, w, h;
    };
    const Case cases[] = {
        {"anchored position",
         [](LaidOutScreen& s) {
             s.probe->SetAnchoredPosition({100, 0});
             return s.probe;
         },
         590, 935, 100, 50},
        {"size",
         [](LaidOutScreen& s) {
             s.probe->SetSizeDelta({200, 50});
             return s.probe;
         },
         440, 935, 200, 50},
        {"anchors to the panel's top-right corner",
         [](LaidOutScreen& s) {
             s.probe->SetAnchorMin({1, 1});
             s.probe->SetAnchorMax({1, 1});
             return s.probe;
         },
         690, 1035, 100, 50},
        {"pivot",
         [](LaidOutScreen& s) {
             s.probe->SetPivot({0, 0});
             return s.probe;
         },
         540, 960, 100, 50},
        {"offsets of the parent",
         [](LaidOutScreen& s) {
             s.panel->SetOffsetMax(s.panel->offsetMax() + Vector2{200, 0});
             return s.probe;
         },
         590, 935, 100, 50},
        {"the parent's local scale",
         [](LaidOutScreen& s) {
             s.panel->transform().SetLocalScale({2, 2, 1});
             return s.probe;
         },
         440, 910, 200, 100},
        {"a new parent",
         [](LaidOutScreen& s) {
             s.probe->transform().SetParent(&s.spare->transform(), false);
             return s.probe;
         },
         190, 1435, 100, 50},
        {"a rect added to a laid-out panel",
         [](LaidOutScreen& s) {
             return &testkit::AddRect(s.panel->gameObject(), "New",
                                      testkit::Centered({0, 50}, {100, 50}));
         },
         490, 985, 100, 50},
        {"a copy made into another rect",
         [](LaidOutScreen& s) {
             engine::GameObject* copy =
                 engine::Instantiate(s.probe->gameObject(), &s.spare->transform());
             return copy->GetComponent<RectTransform>();
         },
         190, 1435, 100, 50},
        {"the screen's size",
         [](LaidOutScreen& s) {
             engine::Screen::SetSize(540, 960);
             return s.probe;
         },
         245, 467.5f, 50, 25},
        {"the scaler's mode",
         [](LaidOutScreen& s) {
             auto* scaler = s.canvas->GetComponent<engine::CanvasScaler>();
             scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
             scaler->scaleFactor = 2;
             return s.probe;
         },
         440, 910, 200, 100},
        {"a panel woken after the screen changed while it slept",
         [](LaidOutScreen& s) {
             s.panel->gameObject().SetActive(false);
             s.harness.Step(1);
             engine::Screen::SetSize(540, 960);
             s.harness.Step(1);
             s.panel->gameObject().SetActive(true);
             return s.probe;
         },
         245, 467.5f, 50, 25},
        {"a probe woken under a panel that moved while it slept",
         [](LaidOutScreen& s) {
             s.probe->gameObject().SetActive(false);
             s.harness.Step(1);
             s.panel->SetAnchoredPosition({0, -100});
             s.harness.Step(1);
             s.probe->gameObject().SetActive(true);
             return s.probe;
         },
         490, 835, 100, 50},
        {"a canvas enabled after the screen changed",
         [](LaidOutScreen& s) {
             s.canvas->SetEnabled(false);
             s.harness.Step(1);
             engine::Screen::SetSize(540, 960);
             s.harness.Step(1);
             s.canvas->SetEnabled(true);
             return s.probe;
         },
         245, 467.5f, 50, 25},
    };
    for (const Case& c : cases) {
        LaidOutScreen screen;
        ExpectRect(*screen.probe, 490, 935, 100, 50, "first frame");
        RectTransform* look = c.change(screen);
        screen.harness.Step(1);
        ASSERT_NE(look, nullptr) << c.what;
        ExpectRect(*look, c.x, c.y, c.w, c.h, c.what);
    }
}

TEST(RectLayoutTest, FramesThatChangeNothingTheLayoutReadsLayOutNothing) {
    LaidOutScreen screen;
    const std::uint64_t before = engine::Canvas::layoutCount();
    // A body made and moved outside the canvas, a rect turned, values written again: none of
    // them moves a rect.
    engine::GameObject& body = screen.harness.Create("Body");
    body.transform().SetLocalPosition({1, 2, 3});
    body.transform().SetLocalScale({2, 2, 2});
    screen.probe->transform().SetLocalEulerAngles({0, 0, 30});
    screen.probe->SetAnchoredPosition(screen.probe->anchoredPosition());
    screen.panel->transform().SetLocalScale(screen.panel->transform().localScale());
    screen.harness.Step(3);
    EXPECT_EQ(engine::Canvas::layoutCount(), before);
    // Many changes in one frame cost one layout.
    screen.probe->SetAnchoredPosition({10, 0});
    screen.probe->SetSizeDelta({20, 20});
    screen.panel->transform().SetLocalScale({2, 2, 1});
    screen.harness.Step(3);
    EXPECT_EQ(engine::Canvas::layoutCount(), before + 1);
}

}  // namespace
