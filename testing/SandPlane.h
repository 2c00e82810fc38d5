#pragma once

#include <memory>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"
#include "game/sand/PlaneDeformer.h"

namespace testkit {

// A flat square grid at local Y 0 from -half to +half along X and Z, one vertex every step
// metres. Coordinates are exact multiples of step (choose a power of two), so that distances in
// tests are exact.
std::unique_ptr<engine::Mesh> MakeExactGrid(float half = 10.0f, float step = 0.25f);

// How a sand plane is placed and tuned.
struct SandPlaneSetup {
    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::Identity();
    engine::Vector3 scale = engine::Vector3::One();
    float minY = -4.0f;
    // Long by default, so that only uploads change the mesh within a test.
    float normalsRefreshInterval = 100.0f;
    engine::Transform* parent = nullptr;
    // Whether the plane has a MeshCollider that follows its digs.
    bool collider = false;
};

// A sand plane object drawing source (which may be null), with its deformer set up as Awake
// finds it in a loaded level: built inactive, then activated.
game::PlaneDeformer& AddSandPlane(const engine::Mesh* source, const SandPlaneSetup& setup = {},
                                  const std::string& name = "Sand");

// The mesh a plane draws: its run-time copy once set up.
engine::Mesh* DrawnMesh(const game::PlaneDeformer& plane);

// Local Y of the drawn vertex at local (x, z), after the plane's uploads; NaN when no vertex is
// there.
float HeightAt(const game::PlaneDeformer& plane, float x, float z);

}  // namespace testkit
