/*
 * Turns an object's mesh into a draw item and a world box, reading the MeshFilter beside it on
 * each call, so a mesh swapped there needs no notice to the renderer.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

namespace {

// The world box of a local box under an affine matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int row = 0; row < 3; ++row) {
        // Absolute entries give the farthest reach along each world axis: extents (1, 2, 0) turned
        // 90 degrees about Z become (2, 1, 0).
        e[row] = Mathf::Abs(m(row, 0)) * local.extents.x + Mathf::Abs(m(row, 1)) * local.extents.y +
                 Mathf::Abs(m(row, 2)) * local.extents.z;
    }
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}

}  // namespace

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
    if (mesh == nullptr) return Renderer::bounds();
    return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

void MeshRenderer::Collect(const CameraView& view, DrawList& list) {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
    // Tested before emplace_back, so no item without geometry enters the list.
    if (mesh == nullptr || mesh->triangles().empty()) return;
    DrawItem& d = list.items.emplace_back();
    d.mesh = mesh;
    d.model = transform().localToWorldMatrix();
    ApplySurface(d, ShaderKind::Unlit);
    // Distance along the view direction: 3 to the side and 4 ahead gives 4, not 5.
    d.depth = Vector3::Dot(d.model.GetPosition() - view.position, view.forward);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& type) {
    type.Base<Renderer>();
}

}  // namespace engine
