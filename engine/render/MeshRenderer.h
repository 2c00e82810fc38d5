#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws the mesh of the MeshFilter on its object with its material (white Unlit without one).
class MeshRenderer : public Renderer {
public:
    Bounds bounds() const override;
    void Collect(const CameraView& view, DrawList& list) override;

    static void Reflect(TypeBuilder<MeshRenderer>& type);
};

}  // namespace engine
