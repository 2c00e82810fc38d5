/*
 * Builds a flat grid mesh from a size and a cell length, keeping the cell count within a budget.
 * Cells does the arithmetic for both users: ReportBudget, which compares its result with the
 * unlimited count after the fields are read, and Awake, which builds the mesh. The component owns
 * the mesh and shares it with the filter and collider.
 */
#include "game/sand/SandSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/content/ContentBudget.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace game {

namespace {
constexpr float kLeast = 0.01f;
// Per side, as for grid files.
constexpr int kMaxCellsPerSide = 1024;

// Infinity and NaN also become the minimum, so the divisions by the cell length stay finite.
float Least(float v) {
    return std::isfinite(v) ? std::max(v, kLeast) : kLeast;
}
}  // namespace

SandSurface::SandSurface() = default;
SandSurface::~SandSurface() = default;

void SandSurface::Cells(int& x, int& z) const {
    const float cell = Least(cellSize);
    const auto count = [&](float extent) {
        // The small slack stops rounding error from adding a cell: 14 / 0.7f comes out just above
        // 20 and would otherwise round up to 21.
        const double n =
            std::ceil(static_cast<double>(std::min(Least(extent), 1e6f)) / cell - 1e-4);
        return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCellsPerSide)));
    };
    x = count(size.x);
    z = count(size.y);
    // Too many cells in all: both sides coarser by the same factor.
    const double total = static_cast<double>(x) * static_cast<double>(z);
    if (total > kMaxCells) {
        // The square root spreads the cut over both sides: 1024 x 1024 is four times the budget,
        // so k is 0.5 and the grid 512 x 512. Rounding down keeps the product within it.
        const double k = std::sqrt(kMaxCells / total);
        x = std::max(1, static_cast<int>(std::floor(x * k)));
        z = std::max(1, static_cast<int>(std::floor(z * k)));
    }
}

void SandSurface::ReportBudget() {
    int x = 0, z = 0;
    Cells(x, z);
    const float cell = Least(cellSize);
    // The same rounding as in Cells but without its limits, so a difference means that a limit
    // applied.
    const double wantX = std::ceil(Least(size.x) / cell - 1e-4);
    const double wantZ = std::ceil(Least(size.y) / cell - 1e-4);
    if (x == wantX && z == wantZ) return;
    char message[256];
    std::snprintf(message, sizeof message,
                  "%g x %g m in cells of %g m is beyond the budget of %d cells (%d a side); "
                  "built with %d x %d cells",
                  static_cast<double>(size.x), static_cast<double>(size.y),
                  static_cast<double>(cellSize), kMaxCells, kMaxCellsPerSide, x, z);
    engine::ContentBudget::Clamped("/cellSize", message);
}

void SandSurface::Awake() {
    // A grid beyond the budget was reported when its content loaded.
    int x = 0, z = 0;
    Cells(x, z);
    // Coarsening changes only the number of cells; the plane keeps its full extent.
    mesh_ = engine::Mesh::MakeGrid(Least(size.x), Least(size.y), x, z);
    if (auto* filter = gameObject().GetComponent<engine::MeshFilter>(); filter != nullptr)
        filter->SetSharedMesh(mesh_.get());
    if (auto* collider = gameObject().GetComponent<engine::MeshCollider>(); collider != nullptr)
        collider->SetSharedMesh(engine::Ref<engine::Mesh>(mesh_.get()));
}

void SandSurface::Reflect(engine::TypeBuilder<SandSurface>& t) {
    // The check needs both fields, so it hangs on AfterRead and not on either one.
    t.Field("size", &SandSurface::size)
        .Field("cellSize", &SandSurface::cellSize)
        .AfterRead(&SandSurface::ReportBudget);
}

}  // namespace game
