#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

namespace engine {

template <class T>
class TypeBuilder;

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    ~MeshFilter() override;

    // The shared mesh asset; null when none is set or it is gone.
    Mesh* sharedMesh() const { return sharedMesh_.get(); }
    void SetSharedMesh(Mesh* mesh) { sharedMesh_ = mesh; }
    // This object's own copy of the shared mesh, made on first use (an empty mesh when none is
    // shared) and owned by the filter; writing it leaves the shared asset untouched.
    Mesh* mesh();

    static void Reflect(TypeBuilder<MeshFilter>& type);

private:
    Ref<Mesh> sharedMesh_;
    std::unique_ptr<Mesh> ownMesh_;
};

}  // namespace engine
