/*
 * Hands out a private copy of the shared mesh on demand and repoints the shared reference at it.
 */
#include "engine/render/MeshFilter.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

MeshFilter::~MeshFilter() = default;

Mesh* MeshFilter::mesh() {
    Mesh* shared = sharedMesh_.get();
    // A later SetSharedMesh breaks this match, so the next call clones again.
    if (ownMesh_ != nullptr && shared == ownMesh_.get()) return shared;
    ownMesh_ = shared != nullptr ? shared->Clone() : std::make_unique<Mesh>();
    if (shared != nullptr) ownMesh_->SetName(shared->name() + " (Instance)");
    sharedMesh_ = ownMesh_.get();
    return ownMesh_.get();
}

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& type) {
    type.Field("mesh", &MeshFilter::sharedMesh_);
}

}  // namespace engine
