#pragma once

#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

template <class T>
class TypeBuilder;

// Base of everything drawn in the 3D scene: a shared material, per-renderer property overrides
// and a sorting order. Enabled renderers on active objects register themselves (OnEnable) and
// the render module asks each for its draws once per camera and frame.
class Renderer : public Behaviour {
public:
    ~Renderer() override;

    // The shared material; null draws with the renderer's default look.
    Material* sharedMaterial() const { return sharedMaterial_.get(); }
    void SetSharedMaterial(Material* material) { sharedMaterial_ = material; }
    // This renderer's own copy of the shared material, made on first use (a new white Unlit
    // one when none is shared); later writes affect only this renderer.
    Material* material();

    // Copies this renderer's overrides into block (empty when there are none).
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
    bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }

    // Among transparent draws, lower orders draw first; distance decides within one order.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // World-space box around what it draws (a point at its position when it draws nothing).
    virtual Bounds bounds() const;

    // Appends this frame's draws for one camera; called only while enabled and active.
    virtual void Collect(const CameraView& view, DrawList& list) = 0;

    // The enabled renderers on active objects, in the order they were enabled.
    static std::vector<Renderer*> Active();
    // The same into a list the caller keeps (cleared first).
    static void Active(std::vector<Renderer*>& out);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Renderer>& type);

protected:
    // Fills the surface of a draw from the material (or the given fallback shader) and the
    // property block.
    void ApplySurface(DrawItem& item, ShaderKind fallbackShader) const;

    Ref<Material> sharedMaterial_;
    MaterialPropertyBlock propertyBlock_;
    int sortingOrder_ = 0;

private:
    std::unique_ptr<Material> ownMaterial_;
};

}  // namespace engine
