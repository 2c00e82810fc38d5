/*
 * Turns a UTF-8 string into textured glyph quads. Shape decodes the text, picks a font and glyph
 * for each code point and breaks it into lines; LayOut shapes at the final pixel size, aligns the
 * lines and stores quads in surface coordinates; Populate reuses those quads while its key matches
 * and adds colour on output. The preferred sizes call Shape too, so they overwrite the shaped
 * glyphs and lines but leave the quads alone.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
// Marks a hard line break among the shaped glyphs. Advance and LayOut test for it before asking
// the atlas for a glyph.
constexpr int kNewLine = -2;

// The code point starting at text[i], advancing i; malformed sequences read as U+FFFD.
std::uint32_t NextCodepoint(const std::string& text, std::size_t& i) {
    // Expects i inside the text. At least one byte is consumed even when it is malformed, so a
    // caller's loop always ends.
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    std::uint32_t cp = 0;
    // The smallest code point that needs this many bytes. It catches overlong forms: C0 80 decodes
    // to 0, which is below 0x80, and reads as U+FFFD.
    std::uint32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(text[i]);
        // The offending byte is not consumed, so it starts the next code point: E2 followed by 41
        // gives U+FFFD and then "A".
        if ((b & 0xC0) != 0x80) return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

Font* Text::BaseFont() const {
    if (Font* f = font.get()) return f;
    return Font::Default();
}

// The pen movement after glyph i in pixels, with kerning against the next glyph. Shaped_ must be
// complete before the call, or the last glyph so far would miss its kerning.
float Text::Advance(std::size_t i, int pixelSize) const {
    const Shaped& s = shaped_[i];
    if (s.glyph == kNewLine || s.font == nullptr) return 0.0f;
    float adv = GlyphAtlas::Get().Find(*s.font, s.glyph, pixelSize).advance;
    if (i + 1 < shaped_.size()) {
        const Shaped& n = shaped_[i + 1];
        // Kerning pairs exist only within one font, so a switch to the fallback font gets none.
        // The font's kerning value is scaled to pixels.
        if (n.font == s.font && s.glyph > 0 && n.glyph > 0) {
            adv += static_cast<float>(s.font->KernOf(s.glyph, n.glyph)) *
                   s.font->ScaleFor(static_cast<float>(pixelSize));
        }
    }
    return adv;
}

// Rebuilds the glyphs and lines for a size in pixels. A negative maxWidth turns wrapping off,
// leaving only hard breaks. Without any font both lists stay empty.
void Text::Shape(float pixelSize, float maxWidth) {
    shaped_.clear();
    lines_.clear();
    fallbacks_ = 0;
    Font* base = BaseFont();
    if (base == nullptr) return;
    Font* fallback = Font::Default();
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = NextCodepoint(text, i);
        // Dropped so that a CR LF pair makes one line break, not two.
        if (cp == '\r') continue;
        if (cp == '\n') {
            shaped_.push_back({base, kNewLine, cp, 0.0f});
            continue;
        }
        // A tab becomes one ordinary space, so a line can also wrap there.
        if (cp == '\t') cp = ' ';
        const Font* f = base;
        int g = base->GlyphIndex(cp);
        // The default font is asked only when the base font returns glyph 0, its sign for a
        // missing character.
        if (g == 0 && fallback != nullptr && fallback != base) {
            g = fallback->GlyphIndex(cp);
            if (g != 0) f = fallback;
        }
        // Neither font has the character: the atlas's fallback glyph stands in, and the count goes
        // up.
        if (g == 0) {
            g = GlyphAtlas::kFallbackGlyph;
            f = base;
            ++fallbacks_;
        }
        shaped_.push_back({f, g, cp, 0.0f});
    }

    // Advances are measured at a whole pixel size, in a second pass because kerning needs the
    // following glyph.
    const int px = static_cast<int>(std::lround(pixelSize));
    for (std::size_t i = 0; i < shaped_.size(); ++i)
        shaped_[i].advance = Advance(i, px);
    std::size_t begin = 0;
    std::size_t lastSpace = 0;
    bool haveSpace = false;
    float x = 0.0f;
    // The line width up to the last space, and the pen position just after it. The first closes a
    // wrapped line without its breaking space; the second is subtracted to carry the started word
    // over.
    float widthBeforeSpace = 0.0f;
    float xAfterSpace = 0.0f;
    for (std::size_t i = 0; i < shaped_.size(); ++i) {
        if (shaped_[i].glyph == kNewLine) {
            lines_.push_back({begin, i, x});
            begin = i + 1;
            x = 0.0f;
            haveSpace = false;
            continue;
        }
        const float adv = shaped_[i].advance;
        const bool space = shaped_[i].codepoint == ' ';
        // Spaces never cause a wrap, and i > begin keeps at least one glyph on each line however
        // narrow it is. Half a pixel of slack absorbs rounding. With advances of 10 and a width of
        // 40, "ab cd" overflows at "d": "ab" closes with width 20, and "c" moves down with x = 40
        // - 30 = 10.
        if (maxWidth >= 0.0f && !space && i > begin && x + adv > maxWidth + 0.5f) {
            if (haveSpace) {
                lines_.push_back({begin, lastSpace, widthBeforeSpace});
                begin = lastSpace + 1;
                x -= xAfterSpace;
            } else {
                // A word longer than the line has no space to break at, so it is split before this
                // glyph.
                lines_.push_back({begin, i, x});
                begin = i;
                x = 0.0f;
            }
            haveSpace = false;
        }
        if (space) {
            lastSpace = i;
            haveSpace = true;
            widthBeforeSpace = x;
            xAfterSpace = x + adv;
        }
        x += adv;
    }
    // The last line is always added, so a trailing newline yields an empty line that still counts
    // for height.
    lines_.push_back({begin, shaped_.size(), x});
}

float Text::preferredWidth() {
    // Measured at the scale last drawn with, then divided back to canvas units, so pixel rounding
    // matches what is drawn.
    Shape(static_cast<float>(fontSize) * lastScale_, -1.0f);
    float w = 0.0f;
    for (const Line& l : lines_)
        w = std::max(w, l.width);
    return w / lastScale_;
}

float Text::preferredHeight() {
    Font* base = BaseFont();
    if (base == nullptr) return 0.0f;
    Shape(static_cast<float>(fontSize) * lastScale_, -1.0f);
    // Uses the unscaled font size, so the result is already in canvas units; the scaled shaping
    // only supplies the line count.
    const float line = static_cast<float>(base->ascent() - base->descent() + base->lineGap()) *
                       base->ScaleFor(static_cast<float>(fontSize)) * lineSpacing;
    return line * static_cast<float>(lines_.size());
}

void Text::LayOut(float rx, float ry, float rw, float rh, int px, bool shadow,
                  Vector2 shadowShift) {
    quads_.clear();
    Font* base = BaseFont();
    Shape(static_cast<float>(px), horizontalOverflow == HorizontalOverflow::Wrap ? rw : -1.0f);
    const float fs = base->ScaleFor(static_cast<float>(px));
    const float ascent = static_cast<float>(base->ascent()) * fs;
    const float descent = static_cast<float>(base->descent()) * fs;
    const float lineHeight =
        (ascent - descent + static_cast<float>(base->lineGap()) * fs) * lineSpacing;
    std::size_t shown = lines_.size();
    if (verticalOverflow == VerticalOverflow::Truncate && lineHeight > 0.0f) {
        // Counts whole lines that fit: a height of 50 with lines of 20 gives floor(50.5 / 20) = 2.
        // At least one line is shown even if none fits.
        const auto fit = static_cast<std::size_t>(std::floor((rh + 0.5f) / lineHeight));
        shown = std::max<std::size_t>(1, std::min(shown, fit));
    }
    // The last line adds only its ascent and descent, with no gap or extra spacing below it.
    const float block = lineHeight * static_cast<float>(shown - 1) + (ascent - descent);
    // The alignment value is row * 3 + column: 5 is column 2 (right) and row 1 (middle).
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    float top = ry + rh;
    // Centres the block: height 100 and block 40 with ry 0 put the top at 70, leaving 30 on either
    // side.
    if (row == 1) top = ry + (rh + block) * 0.5f;
    if (row == 2) top = ry + block;

    GlyphAtlas& atlas = GlyphAtlas::Get();
    // Pass 0 emits the shadow, so its quads come before the text's and lie beneath it; without a
    // shadow the loop starts at pass 1.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        const float dx = pass == 0 ? std::round(shadowShift.x) : 0.0f;
        const float dy = pass == 0 ? std::round(shadowShift.y) : 0.0f;
        for (std::size_t li = 0; li < shown; ++li) {
            const Line& line = lines_[li];
            float pen = rx;
            if (column == 1) pen = rx + (rw - line.width) * 0.5f;
            if (column == 2) pen = rx + rw - line.width;
            const float baseline =
                std::round(top - ascent - lineHeight * static_cast<float>(li)) + dy;
            pen = std::round(pen) + dx;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Shaped& s = shaped_[i];
                if (s.glyph == kNewLine) continue;
                const GlyphAtlas::Glyph g = atlas.Find(*s.font, s.glyph, px);
                // Glyphs without an image, such as a space, add no quad but still move the pen.
                if (g.u1 > g.u0) {
                    // Only the drawn position is rounded. The pen keeps its fraction, so rounding
                    // errors don't add up along the line.
                    const float x0 = std::round(pen) + g.left;
                    quads_.push_back({x0, baseline + g.bottom, x0 + (g.right - g.left),
                                      baseline + g.top, g.u0, g.v0, g.u1, g.v1, pass == 0});
                }
                pen += s.advance;
            }
        }
    }
}

void Text::Populate(UiGeometry& out, float alpha) {
    const RectTransform* rt = rectTransform();
    Font* base = BaseFont();
    if (rt == nullptr || base == nullptr || text.empty()) {
        lines_.clear();
        quads_.clear();
        return;
    }
    const RectTransform::Rect r = rt->worldRect();
    // The floor keeps the preferred sizes from dividing by zero, and the absolute value handles a
    // flipped axis.
    const float scale = std::max(std::abs(rt->surfaceScale().y), 1e-4f);
    lastScale_ = scale;
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    const bool shadow = shadowColor.a > 0.0f;
    const Vector2 shadowShift{shadowOffset.x * scale, shadowOffset.y * scale};
    // Labels rarely change: the quads are laid out again only when what they depend on does.
    const bool same = key_.pixelSize == px && key_.font == base && key_.x == r.x && key_.y == r.y &&
                      key_.width == r.width && key_.height == r.height &&
                      key_.alignment == alignment && key_.horizontal == horizontalOverflow &&
                      key_.vertical == verticalOverflow && key_.lineSpacing == lineSpacing &&
                      key_.shadow == shadow && key_.shadowShift.x == shadowShift.x &&
                      key_.shadowShift.y == shadowShift.y &&
                      key_.atlasEpoch == GlyphAtlas::Get().epoch() && key_.text == text;
    // Position is part of the key because the quads hold surface coordinates, so a moved label is
    // laid out again.
    if (!same) {
        LayOut(r.x, r.y, r.width, r.height, px, shadow, shadowShift);
        key_.text = text;
        key_.font = base;
        key_.pixelSize = px;
        key_.x = r.x;
        key_.y = r.y;
        key_.width = r.width;
        key_.height = r.height;
        key_.alignment = alignment;
        key_.horizontal = horizontalOverflow;
        key_.vertical = verticalOverflow;
        key_.lineSpacing = lineSpacing;
        key_.shadow = shadow;
        key_.shadowShift = shadowShift;
        // Laying out may have filled and restarted the atlas: the epoch after is the one held.
        key_.atlasEpoch = GlyphAtlas::Get().epoch();
    }
    // Colours are applied here and are not in the key, so a fade or tint recolours the stored
    // quads without a new layout.
    const Color main = FinalColor(color, alpha);
    const Color shade = FinalColor(shadowColor, alpha);
    for (const Quad& q : quads_)
        out.AddQuad(nullptr, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1,
                    q.shadow ? shade : main);
}

void Text::Reflect(TypeBuilder<Text>& type) {
    type.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset);
}

}  // namespace engine
