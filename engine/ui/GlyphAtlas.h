#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

class Font;

// The one coverage atlas every label draws from: glyphs rendered at the exact pixel size they
// are shown at (so text stays crisp at every scale), packed in shelves, plus a white block
// that boxes sample. Glyphs are added on first use; when the atlas fills up it starts afresh.
class GlyphAtlas {
public:
    static constexpr int kSize = 2048;
    // The glyph index that names the fallback box drawn for characters no font has.
    static constexpr int kFallbackGlyph = -1;

    struct Glyph {
        // Atlas coordinates.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        // The bitmap's box in pixels from the pen on the baseline, y up: left, bottom, right, top.
        float left = 0, bottom = 0, right = 0, top = 0;
        // Pen advance in pixels.
        float advance = 0;
    };

    static GlyphAtlas& Get();

    // The glyph of font at a pixel size (rendered now when new).
    const Glyph& Find(const Font& font, int glyph, int pixelSize);

    // Rows top-down, one byte of coverage per pixel.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Rises on every change of the pixels.
    std::uint64_t version() const { return version_; }
    // The dirty rows since the last MarkUploaded: [dirtyTop, dirtyBottom).
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }
    void MarkUploaded() {
        dirtyTop_ = kSize;
        dirtyBottom_ = 0;
    }
    // The centre of the white block.
    Vector2 whiteUv() const;
    std::size_t glyphCount() const { return glyphs_.size(); }
    // Rises on every Reset: atlas coordinates taken before it are stale.
    std::uint64_t epoch() const { return epoch_; }
    // Forgets every glyph (fonts may be gone); the white block stays.
    void Reset();

private:
    GlyphAtlas();
    bool Reserve(int w, int h, int& x, int& y);
    void Touch(int top, int bottom);

    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<std::uint8_t> scratch_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    int dirtyTop_ = 0;
    int dirtyBottom_ = kSize;
    std::uint64_t version_ = 1;
    std::uint64_t epoch_ = 0;
};

}  // namespace engine
