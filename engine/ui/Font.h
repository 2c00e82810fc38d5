#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// A TrueType font read from a .ttf asset; metrics and glyph bitmaps at any pixel size. Glyph
// index 0 means the font lacks the character.
class Font : public Object {
public:
    ~Font() override;

    // Null with the reason when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    static std::unique_ptr<Font> LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                const std::string& name, std::string& error);

    // The font labels use when they name none, and the one asked for characters a label's own
    // font lacks: content/fonts/DejaVuSans.ttf, loaded on first use. Null when missing.
    static Font* Default();

    int GlyphIndex(std::uint32_t codepoint) const;
    // Pixels per font unit for a size given as the pixel height from ascender to descender.
    float ScaleFor(float pixelSize) const;
    // Font units.
    int ascent() const;
    int descent() const;
    int lineGap() const;
    int AdvanceOf(int glyph) const;
    int KernOf(int glyph, int next) const;
    // The glyph's bitmap box at a scale: x0, y0 (top-left, y down from the baseline), x1, y1.
    void BoxOf(int glyph, float scale, int box[4]) const;
    // Renders a glyph's coverage into out (width w, row stride stride), top row first.
    void Render(int glyph, float scale, std::uint8_t* out, int w, int h, int stride) const;

    // A small number naming this font in glyph caches.
    std::uint32_t id() const { return id_; }

private:
    struct Impl;
    Font();
    std::unique_ptr<Impl> impl_;
    std::uint32_t id_ = 0;
};

}  // namespace engine
