/*
 * Caches rendered glyphs by font, pixel size and glyph index in one coverage image. On a miss,
 * Find measures the glyph, takes room from Reserve, draws into it and calls Touch, which widens
 * the dirty rows and raises the version for the uploader. When no room is left, Reset empties the
 * image and raises the epoch, so coordinates obtained earlier must be fetched again.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

namespace {

constexpr int kWhite = 4;
// One spare column and row after each glyph keeps filtered sampling from picking up its neighbour.
constexpr int kPad = 1;

}  // namespace

GlyphAtlas& GlyphAtlas::Get() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {
    glyphs_.reserve(1024);
    Reset();
}

void GlyphAtlas::Reset() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    for (int y = 0; y < kWhite; ++y) {
        for (int x = 0; x < kWhite; ++x)
            pixels_[static_cast<std::size_t>(y) * kSize + x] = 255;
    }
    glyphs_.clear();
    ++epoch_;
    // The first shelf starts to the right of the white block, so glyphs cannot overwrite it.
    shelfX_ = kWhite + kPad;
    shelfY_ = 0;
    shelfHeight_ = kWhite;
    Touch(0, kSize);
}

// The middle of the 4x4 block, 2 / 2048 on both axes, so neighbouring samples are white too. It is
// the same after every Reset.
Vector2 GlyphAtlas::whiteUv() const {
    const float c = (kWhite * 0.5f) / kSize;
    return {c, c};
}

// MarkUploaded leaves an inverted range (top kSize, bottom 0), so the first Touch after it sets
// exactly its own rows and later ones can only widen them.
void GlyphAtlas::Touch(int top, int bottom) {
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
    ++version_;
}

bool GlyphAtlas::Reserve(int w, int h, int& x, int& y) {
    if (w + kPad > kSize || h + kPad > kSize) return false;
    // With shelfX_ at 2040, a glyph 20 wide needs 2061 columns, so a new shelf opens below the
    // tallest glyph of this one. This may happen even when the height check then fails; Find
    // follows such a failure with Reset.
    if (shelfX_ + w + kPad > kSize) {
        shelfY_ += shelfHeight_ + kPad;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPad > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPad;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// The returned reference lives in the map and dies at the next Reset, which a later Find may
// trigger. Copy the glyph if it must outlast another lookup.
const GlyphAtlas::Glyph& GlyphAtlas::Find(const Font& font, int glyph, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 4095);
    // The font id takes the top 20 bits, the size the next 12 and the glyph the low 32. The clamp
    // to 4095 keeps the size within its 12 bits, and the cast stops the negative fallback index
    // from spreading into the upper ones.
    const std::uint64_t key = (std::uint64_t(font.id() & 0xfffff) << 44) |
                              (std::uint64_t(pixelSize) << 32) | std::uint32_t(glyph);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    int w = 0;
    int h = 0;
    int left = 0;
    int top = 0;
    const float scale = font.ScaleFor(static_cast<float>(pixelSize));
    if (glyph == kFallbackGlyph) {
        // A hollow box as tall as a capital, so a missing character shows instead of vanishing.
        w = std::max(3, static_cast<int>(std::lround(pixelSize * 0.45f)));
        // At 40 pixels the box is 18 wide and 25 high with 2 pixels on either side, so the pen
        // advances 22.
        h = std::max(4, static_cast<int>(std::lround(pixelSize * 0.62f)));
        left = std::max(1, static_cast<int>(std::lround(pixelSize * 0.06f)));
        top = -h;
        g.advance = static_cast<float>(w + 2 * left);
    } else {
        int box[4];
        font.BoxOf(glyph, scale, box);
        w = box[2] - box[0];
        h = box[3] - box[1];
        left = box[0];
        top = box[1];
        g.advance = static_cast<float>(font.AdvanceOf(glyph)) * scale;
    }
    if (w > 0 && h > 0) {
        int x = 0;
        int y = 0;
        if (!Reserve(w, h, x, y)) {
            Reset();
            // Too big even for an empty atlas: the glyph is kept with its advance but a zero box,
            // so it takes up space and draws nothing.
            if (!Reserve(w, h, x, y)) return glyphs_[key] = g;
        }
        std::uint8_t* dst = pixels_.data() + static_cast<std::size_t>(y) * kSize + x;
        if (glyph == kFallbackGlyph) {
            const int t = std::max(1, pixelSize / 14);
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    const bool edge = r < t || r >= h - t || c < t || c >= w - t;
                    dst[static_cast<std::size_t>(r) * kSize + c] = edge ? 255 : 0;
                }
            }
        } else {
            font.Render(glyph, scale, dst, w, h, kSize);
        }
        Touch(y, y + h);
        const float inv = 1.0f / kSize;
        g.u0 = x * inv;
        g.u1 = (x + w) * inv;
        // Rows run top-down in the atlas; the quad's bottom samples the bitmap's last row.
        g.v0 = (y + h) * inv;
        g.v1 = y * inv;
        g.left = static_cast<float>(left);
        g.right = static_cast<float>(left + w);
        // Flips from y down to y up: a box top of -12 with height 15 gives top 12 and bottom -3.
        g.top = static_cast<float>(-top);
        g.bottom = static_cast<float>(-top - h);
    }
    // Blank glyphs are stored as well, with only their advance set.
    return glyphs_[key] = g;
}

}  // namespace engine
