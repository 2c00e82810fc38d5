/*
 * Builds sand planes for tests and reads their heights back. A source mesh, often from
 * MakeExactGrid, goes through AddSandPlane into a filter, an optional collider and a deformer;
 * HeightAt then searches whatever mesh the filter holds at that moment.
 */
#include "testing/SandPlane.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"

namespace testkit {

std::unique_ptr<engine::Mesh> MakeExactGrid(float half, float step) {
    // Rounded, so a quotient just below a whole number does not lose a row: half 10 and step 0.25
    // give n = 80, hence 81 x 81 vertices.
    const int n = static_cast<int>(std::lround(2.0f * half / step));
    std::vector<engine::Vector3> vertices;
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x)
            vertices.emplace_back(-half + x * step, 0.0f, -half + z * step);
    }
    std::vector<int> triangles;
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const int i = z * (n + 1) + x;
            // Both triangles share the diagonal from i to i + n + 2 and wind so that their normals
            // point to +Y.
            triangles.insert(triangles.end(), {i, i + n + 1, i + n + 2, i, i + n + 2, i + 1});
        }
    }
    auto mesh = std::make_unique<engine::Mesh>();
    mesh->SetName("Exact grid");
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

game::PlaneDeformer& AddSandPlane(const engine::Mesh* source, const SandPlaneSetup& setup,
                                  const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name, setup.parent);
    go->SetActive(false);
    go->transform().SetLocalPosition(setup.position);
    go->transform().SetLocalRotation(setup.rotation);
    go->transform().SetLocalScale(setup.scale);
    auto* mesh = const_cast<engine::Mesh*>(source);
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    if (setup.collider) go->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
    auto* plane = go->AddComponent<game::PlaneDeformer>();
    // These must be set before the activation below, which is when Awake reads them.
    plane->minY = setup.minY;
    plane->normalsRefreshInterval = setup.normalsRefreshInterval;
    go->SetActive(true);
    return *plane;
}

engine::Mesh* DrawnMesh(const game::PlaneDeformer& plane) {
    return plane.GetComponent<engine::MeshFilter>()->sharedMesh();
}

float HeightAt(const game::PlaneDeformer& plane, float x, float z) {
    for (const engine::Vector3& v : DrawnMesh(plane)->vertices()) {
        // Exact comparison: with a step of 0.25, x = 0.3 matches no vertex and ends in NaN.
        if (v.x == x && v.z == z) return v.y;
    }
    return std::nanf("");
}

}  // namespace testkit
