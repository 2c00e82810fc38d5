#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A label: UTF-8 text in a TrueType font, laid out inside its rect with an alignment, word
// wrapping or horizontal overflow, and vertical truncation or overflow. Glyphs come from the
// shared atlas at the exact pixel size shown; characters the font lacks come from the default
// font, and those no font has show as a hollow box. Sizes are in canvas units.
class Text : public Graphic {
public:
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    std::string text;
    // Null uses Font::Default().
    Ref<Font> font;
    int fontSize = 14;
    Anchor alignment = Anchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;
    // A copy drawn behind the text, offset in canvas units; alpha 0 draws none.
    Color shadowColor = Color::Clear();
    Vector2 shadowOffset{0.0f, -3.0f};

    void SetText(std::string value) { text = std::move(value); }

    // The width and height the text takes unwrapped, in canvas units at the last layout's scale.
    float preferredWidth();
    float preferredHeight();
    // Lines after wrapping at the last layout.
    std::size_t lineCount() const { return lines_.size(); }
    // How many characters were drawn as the fallback box at the last layout.
    std::size_t fallbackCount() const { return fallbacks_; }

    void Populate(UiGeometry& out, float alpha) override;

    static void Reflect(TypeBuilder<Text>& type);

private:
    struct Shaped {
        const Font* font;
        int glyph;
        std::uint32_t codepoint;
        // Pen advance in pixels, kerning with the next glyph included.
        float advance;
    };
    struct Line {
        std::size_t begin;
        std::size_t end;
        float width;
    };
    // One glyph quad as laid out, on the surface; shadow quads come first.
    struct Quad {
        float x0, y0, x1, y1, u0, v0, u1, v1;
        bool shadow;
    };
    // What the cached quads were laid out for.
    struct LayoutKey {
        std::string text;
        const Font* font = nullptr;
        int pixelSize = -1;
        float x = 0, y = 0, width = -1, height = -1;
        Anchor alignment = Anchor::UpperLeft;
        HorizontalOverflow horizontal = HorizontalOverflow::Wrap;
        VerticalOverflow vertical = VerticalOverflow::Truncate;
        float lineSpacing = 1.0f;
        Vector2 shadowShift;
        bool shadow = false;
        std::uint64_t atlasEpoch = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    void LayOut(float x, float y, float width, float height, int pixelSize, bool shadow,
                Vector2 shadowShift);

    // Decodes and resolves glyphs; breaks lines to maxWidth pixels (negative: no wrapping).
    void Shape(float pixelSize, float maxWidth);
    float Advance(std::size_t i, int pixelSize) const;
    Font* BaseFont() const;

    std::vector<Shaped> shaped_;
    std::vector<Line> lines_;
    std::vector<Quad> quads_;
    LayoutKey key_;
    std::size_t fallbacks_ = 0;
    float lastScale_ = 1.0f;
};

}  // namespace engine
