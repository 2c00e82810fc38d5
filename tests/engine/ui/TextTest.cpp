/*
 * Checks how labels turn strings into quads: measured widths, wrapping, truncation, fallback
 * glyphs, alignment and batching. Most tests create a label in a box centred on a 1080 x 1920
 * screen, fill a geometry buffer through Populate, and then inspect the vertices or the label's
 * counters. Line and fallback counts are read after Populate, which has to run again once the text
 * or an overflow mode changes. The last test builds the whole interface instead of a single label.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Screen.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiModule.h"
#include "testing/EngineHarness.h"
#include "testing/UiBuilder.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_.EmptyScene();
        engine::Screen::SetSize(1080, 1920);
        canvas_ = &testkit::MakeCanvas("Canvas");
    }
    // Lays out the canvas before returning, so that Populate has a placed rect to work from.
    // Labels from earlier calls stay on the canvas.
    engine::Text& Label(const std::string& text, int size, engine::Vector2 box = {900, 400}) {
        engine::Text& t = testkit::AddText(canvas_->gameObject(), "Label", text, size,
                                           testkit::Centered({}, box));
        engine::Canvas::ForceUpdateCanvases();
        return t;
    }
    // The label's quads as drawn.
    std::size_t Quads(engine::Text& t) {
        engine::UiGeometry g;
        t.Populate(g, 1.0f);
        // A quad is two triangles, hence six indices; a label showing two glyphs gives 12 / 6 = 2.
        return g.indices.size() / 6;
    }

    testkit::EngineHarness harness_;
    engine::Canvas* canvas_ = nullptr;
};

TEST_F(TextTest, WidthFollowsTheGlyphsAndTheSize) {
    engine::Text& wide = Label("WWWW", 40);
    engine::Text& narrow = Label("iiii", 40);
    engine::Text& one = Label("W", 40);
    const float w40 = wide.preferredWidth();
    // Four of a glyph with no kerning between them take four of its advance; DejaVu Sans's W
    // is about 0.83 of the 40 px line height wide.
    EXPECT_NEAR(w40, 4 * one.preferredWidth(), 0.5f);
    EXPECT_NEAR(one.preferredWidth(), 0.83f * 40, 3.0f);
    EXPECT_LT(narrow.preferredWidth() * 3, w40);
    // No layout or Populate follows, so the next width has to come from the current font size.
    wide.fontSize = 80;
    EXPECT_NEAR(wide.preferredWidth(), 2 * w40, 2.0f);
}

TEST_F(TextTest, WrapsAtSpacesInsideTheBoxAndBreaksLongWords) {
    engine::Text& t = Label("one two three four five six seven", 60, {300, 1000});
    engine::UiGeometry g;
    t.Populate(g, 1.0f);
    EXPECT_GT(t.lineCount(), 2u);
    for (const engine::UiVertex& v : g.vertices) {
        // The 300-wide box is centred on x 540 and spans 390 to 690; one pixel of slack is allowed
        // on either side.
        EXPECT_GE(v.position.x, 540 - 150 - 1.0f);
        EXPECT_LE(v.position.x, 540 + 150 + 1.0f);
    }
    // A word wider than the box is broken rather than lost.
    t.text = "abcdefghijklmnopqrstuvwxyz";
    t.Populate(g, 1.0f);
    EXPECT_GT(t.lineCount(), 1u);
    // Overflow keeps one line whatever the width.
    t.horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
    t.text = "one two three four five six seven";
    t.Populate(g, 1.0f);
    EXPECT_EQ(t.lineCount(), 1u);
}

TEST_F(TextTest, TruncationKeepsTheLinesThatFit) {
    engine::Text& t = Label("a\nb\nc\nd", 40, {300, 100});
    engine::UiGeometry g;
    t.Populate(g, 1.0f);
    // Lines are counted before truncation: all four are reported although two are drawn. A third
    // would need 139.8 px of the 100 available.
    EXPECT_EQ(t.lineCount(), 4u);
    EXPECT_EQ(g.indices.size() / 6, 2u);  // two lines of 46.6 px fit in 100
    t.verticalOverflow = engine::Text::VerticalOverflow::Overflow;
    EXPECT_EQ(Quads(t), 4u);
}

TEST_F(TextTest, CharactersNoFontHasShowAsAVisibleBox) {
    // U+E000 is a private-use code point; 0xFF is not UTF-8 at all and reads as U+FFFD.
    struct Case {
        const char* what;
        std::string text;
        // Counts characters drawn as the fallback box. A broken byte adds none, since the U+FFFD
        // it turns into is drawn from the font, and the two bytes of the truncated sequence become
        // a single character, giving two quads with the A.
        std::size_t fallbacks;
        std::size_t quads;
    };
    const Case cases[] = {
        {"plain letters", "Ab", 0, 2},
        {"accents from the font", "\xC3\xA9t\xC3\xA9", 0, 3},
        {"a private-use character", "A\xEE\x80\x80", 1, 2},
        {"a broken byte", "A\xFF", 0, 2},
        {"a truncated sequence", "A\xE2\x82", 0, 2},
    };
    for (const Case& c : cases) {
        engine::Text& t = Label(c.text, 40);
        // Quads runs Populate, so it has to come before fallbackCount is read.
        EXPECT_EQ(Quads(t), c.quads) << c.what;
        EXPECT_EQ(t.fallbackCount(), c.fallbacks) << c.what;
    }
}

TEST_F(TextTest, AlignmentPlacesTheLineInTheBox) {
    engine::Text& t = Label("Hi", 40, {600, 200});
    struct Case {
        engine::Text::Anchor anchor;
        // Bounds for the vertices, 60 to 80 px across, tight enough to tell one anchor from
        // another. y grows upwards, so the upper line lies at 1000 to 1060, against the box's top
        // edge.
        float minX, maxX, minY, maxY;
    };
    // The box spans x 240..840 and y 860..1060.
    const Case cases[] = {
        {engine::Text::Anchor::UpperLeft, 240, 300, 1000, 1060},
        {engine::Text::Anchor::MiddleCenter, 500, 580, 930, 990},
        {engine::Text::Anchor::LowerRight, 780, 840, 860, 920},
    };
    for (const Case& c : cases) {
        t.alignment = c.anchor;
        engine::UiGeometry g;
        t.Populate(g, 1.0f);
        for (const engine::UiVertex& v : g.vertices) {
            EXPECT_GE(v.position.x, c.minX);
            EXPECT_LE(v.position.x, c.maxX);
            EXPECT_GE(v.position.y, c.minY);
            EXPECT_LE(v.position.y, c.maxY);
        }
    }
}

TEST_F(TextTest, AnInterfaceOfLabelsAndBoxesSharesOneDrawCall) {
    for (int i = 0; i < 10; ++i) {
        testkit::AddButton(canvas_->gameObject(), "B" + std::to_string(i));
        testkit::AddText(canvas_->gameObject(), "T" + std::to_string(i), "Label", 30);
    }
    engine::UiGeometry g;
    std::vector<engine::UiDrawOrder::Entry> order;
    engine::Canvas::ForceUpdateCanvases();
    engine::UiModule::Build(g, order);
    // Ten buttons and ten texts give 20 entries in the draw order, yet a single command: boxes and
    // glyphs must be drawable with the same state, or the alternating order would split the batch.
    EXPECT_EQ(g.commands.size(), 1u);
    EXPECT_EQ(order.size(), 20u);
}

}  // namespace
