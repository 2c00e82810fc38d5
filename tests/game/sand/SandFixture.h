#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/sand/PlaneDeformer.h"
#include "testing/Harness.h"

namespace sandtest {

// A flat square grid at local Y 0 from -half to +half along X and Z, one vertex every step
// metres. Coordinates are exact multiples of step (choose a power of two), so that distances in
// the tests are exact.
inline std::unique_ptr<engine::Mesh> MakeExactGrid(float half = 10.0f, float step = 0.25f) {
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

// How a test plane is placed and tuned.
struct PlaneSetup {
    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::Identity();
    engine::Vector3 scale = engine::Vector3::One();
    float minY = -4.0f;
    // Long by default, so that only uploads change the mesh within a test.
    float normalsRefreshInterval = 100.0f;
    engine::Transform* parent = nullptr;
};

// A plane object drawing source (which may be null), with its deformer set up as Awake finds it.
inline game::PlaneDeformer& AddPlane(const engine::Mesh* source, const PlaneSetup& setup = {},
                                     const std::string& name = "Sand") {
    engine::GameObject* go = engine::GameObject::Create(name, setup.parent);
    go->SetActive(false);
    go->transform().SetLocalPosition(setup.position);
    go->transform().SetLocalRotation(setup.rotation);
    go->transform().SetLocalScale(setup.scale);
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(const_cast<engine::Mesh*>(source));
    auto* plane = go->AddComponent<game::PlaneDeformer>();
    plane->minY = setup.minY;
    plane->normalsRefreshInterval = setup.normalsRefreshInterval;
    go->SetActive(true);
    return *plane;
}

// The mesh a plane draws: its run-time copy once set up.
inline engine::Mesh* DrawnMesh(const game::PlaneDeformer& plane) {
    return plane.GetComponent<engine::MeshFilter>()->sharedMesh();
}

// Local Y of the drawn vertex at local (x, z), after the plane's uploads; NaN when none is there.
inline float HeightAt(const game::PlaneDeformer& plane, float x, float z) {
    for (const engine::Vector3& v : DrawnMesh(plane)->vertices()) {
        if (v.x == x && v.z == z) return v.y;
    }
    ADD_FAILURE() << "no vertex at " << x << ", " << z;
    return std::nanf("");
}

// A headless harness with an empty scene, on the fixed clock.
class SandTest : public ::testing::Test {
protected:
    explicit SandTest(double frameSeconds = engine::Engine::kHeadlessFrame)
        : harness(testkit::Harness::Options{"", true, frameSeconds}) {
        harness.EmptyScene("Sand");
    }

    testkit::Harness harness;
    std::unique_ptr<engine::Mesh> grid = MakeExactGrid();
};

}  // namespace sandtest
