#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {
template <class T>
class TypeBuilder;
class Mesh;
}  // namespace engine

namespace game {

// The flat grid a sand plane is made of, from two fields: Awake builds it and gives it to the
// MeshFilter and MeshCollider of the same object, so it must come before the PlaneDeformer in
// the component list. Sizes are in the plane's local metres, so the dig radius stays in world
// metres whatever the plane covers.
class SandSurface : public engine::Component {
public:
    // Most cells a plane may have; larger grids are built coarser, with one warning.
    static constexpr int kMaxCells = 512 * 512;

    // Width along local X and height along local Z (world X and Y once the plane stands
    // upright), in metres; each at least 0.01.
    engine::Vector2 size{8.0f, 14.0f};
    // Edge of one square cell in metres (at least 0.01): the finer, the smoother the trenches.
    float cellSize = 0.125f;

    SandSurface();
    ~SandSurface() override;

    // The cells along X and Z that size and cellSize give, within kMaxCells.
    void Cells(int& x, int& z) const;

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SandSurface>& t);
    // Content: reports a grid beyond kMaxCells (or a side beyond 1024 cells) as a clamp.
    void ReportBudget();

private:
    std::unique_ptr<engine::Mesh> mesh_;
};

}  // namespace game
