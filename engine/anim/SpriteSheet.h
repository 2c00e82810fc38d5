#pragma once

#include <memory>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Ref.h"

namespace engine {

class Texture;
template <class T>
class TypeBuilder;

// A texture cut into a grid of equal frames, numbered row by row from the top-left; each frame
// is a sprite of its own, cut on first use and kept.
class SpriteSheet : public DataAsset {
public:
    SpriteSheet();
    ~SpriteSheet() override;

    Ref<Texture> texture;
    int columns = 1;
    int rows = 1;
    // Frame pixels per world metre when drawn.
    float pixelsPerUnit = 100.0f;

    int frameCount() const;
    // Frame index (clamped to the sheet); null without a texture.
    Texture* Frame(int index);

    static void Reflect(TypeBuilder<SpriteSheet>& t);

private:
    std::vector<std::unique_ptr<Texture>> frames_;
};

}  // namespace engine
