/*
 * Turns a mesh into a Bullet collision shape: a heightfield when its vertices form an even grid in
 * x and z with one diagonal direction throughout, otherwise a triangle mesh. Refresh compares the
 * mesh with the data kept from last time, writes changed heights in place where it can, and
 * otherwise retires the old shape and builds another. Bullet reads the arrays held here through
 * pointers, so a shape and its arrays must be retired together. Heightfield edge entries are
 * filled lazily: changes mark them stale, and PrepareEdge must run for a triangle before its entry
 * is read.
 */
#include "engine/physics/bullet/MeshShape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/HeightfieldEdgeInfo.h"
#include "engine/render/Mesh.h"

namespace engine::physics_detail {

namespace {

// The heightfield's triangle keys leave 10 bits for the part id, which is 2 x + t.
constexpr int kMaxGridWidth = 512;

// Each component becomes positive and at least 1e-4, so no axis collapses to nothing: (-2, 0, 1)
// gives (2, 0.0001, 1).
Vector3 SafeScale(Vector3 s) {
    return {std::max(std::fabs(s.x), 1e-4f), std::max(std::fabs(s.y), 1e-4f),
            std::max(std::fabs(s.z), 1e-4f)};
}

// The distinct values of a sorted list, merging those closer than tolerance.
int CountDistinct(const std::vector<float>& sorted, float tolerance) {
    int count = 0;
    float last = 0.0f;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Compared with the first value of the current group, not the previous value, so a run of
        // tiny steps cannot merge without limit.
        if (i == 0 || sorted[i] - last > tolerance) {
            ++count;
            last = sorted[i];
        }
    }
    return count;
}

}  // namespace

MeshShape::~MeshShape() = default;

std::unique_ptr<MeshShape> MeshShape::Build(const Mesh& mesh, Vector3 scale) {
    // Null means there is nothing to collide with; callers must expect it.
    if (mesh.triangleCount() == 0 || mesh.vertexCount() < 3) return nullptr;
    std::unique_ptr<MeshShape> shape(new MeshShape());
    // Only the address is kept here, not a copy of the mesh.
    shape->source_ = &mesh;
    // Set before building, because both kinds of shape read scale_ while they are made.
    shape->scale_ = SafeScale(scale);
    if (!shape->BuildHeightfield(mesh)) shape->BuildTriangleMesh(mesh);
    return shape;
}

// One kind exists at a time, since Retire clears both before another is built. Do not hold the
// pointer across a Refresh or SetScale that reports a new shape.
btCollisionShape* MeshShape::shape() const {
    if (heightfield_ != nullptr) return heightfield_.get();
    return triangleMesh_.get();
}

// Tries to read the mesh as a grid and returns false at the first thing that does not fit. Members
// are written only after all the checks have passed, so after a false the caller can go straight
// on to BuildTriangleMesh.
bool MeshShape::BuildHeightfield(const Mesh& mesh) {
    const std::vector<Vector3>& v = mesh.vertices();
    const std::vector<int>& tris = mesh.triangles();
    const std::size_t n = v.size();
    if (n < 4) return false;

    std::vector<float> xs(n), zs(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = v[i].x;
        zs[i] = v[i].z;
    }
    std::sort(xs.begin(), xs.end());
    std::sort(zs.begin(), zs.end());
    const float spanX = xs.back() - xs.front();
    const float spanZ = zs.back() - zs.front();
    // A mesh with no extent along x or z, such as a vertical wall, cannot be a grid; this also
    // keeps the cell sizes above zero.
    if (!(spanX > 0.0f) || !(spanZ > 0.0f)) return false;
    const int nx = CountDistinct(xs, spanX * 1e-5f);
    const int nz = CountDistinct(zs, spanZ * 1e-5f);
    // A full grid has one vertex for each pair of columns and rows: 4 columns and 3 rows need
    // exactly 12 vertices. Meshes that repeat vertices along seams fail here.
    if (nx < 2 || nz < 2 || nx > kMaxGridWidth ||
        static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz) != n) {
        return false;
    }
    const float minX = xs.front();
    const float minZ = zs.front();
    // There is one cell fewer than there are columns: a span of 10 with 6 columns gives cells of
    // 2.
    const float dx = spanX / static_cast<float>(nx - 1);
    const float dz = spanZ / static_cast<float>(nz - 1);

    std::vector<int> vertexOfCell(n, -1);
    std::vector<int> cellOfVertex(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const long ix = std::lround((v[i].x - minX) / dx);
        const long iz = std::lround((v[i].z - minZ) / dz);
        if (ix < 0 || iz < 0 || ix >= nx || iz >= nz) return false;
        // Rounding finds the nearest grid point; the vertex must also lie within a thousandth of a
        // cell of it, which turns away unevenly spaced columns and rows.
        if (std::fabs(minX + static_cast<float>(ix) * dx - v[i].x) > dx * 1e-3f ||
            std::fabs(minZ + static_cast<float>(iz) * dz - v[i].z) > dz * 1e-3f) {
            return false;
        }
        const std::size_t cell = static_cast<std::size_t>(iz * nx + ix);
        // Two vertices on one grid point are refused. As there are as many vertices as points,
        // passing this for all of them also proves that no point is left empty.
        if (vertexOfCell[cell] >= 0) return false;
        vertexOfCell[cell] = static_cast<int>(i);
        cellOfVertex[i] = static_cast<int>(cell);
    }

    // Every quad must hold exactly its two triangles, split along the same diagonal as every
    // other quad; that diagonal is the one the heightfield is told to use.
    const std::size_t quads = static_cast<std::size_t>((nx - 1) * (nz - 1));
    // Two triangles of three indices for each quad. A mesh with holes or extra faces has another
    // count or fails the checks below.
    if (tris.size() != quads * 6) return false;
    std::vector<unsigned char> missing(quads, 0);
    int diagonal = -1;
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        int cx[3], cz[3];
        for (int k = 0; k < 3; ++k) {
            const int cell =
                cellOfVertex[static_cast<std::size_t>(tris[t + static_cast<std::size_t>(k)])];
            cx[k] = cell % nx;
            cz[k] = cell / nx;
        }
        // The smallest column and row among the corners name the quad the triangle should belong
        // to.
        const int qx = std::min({cx[0], cx[1], cx[2]});
        const int qz = std::min({cz[0], cz[1], cz[2]});
        // A triangle whose corners all lie in the last column or last row has no quad to belong
        // to.
        if (qx >= nx - 1 || qz >= nz - 1) return false;
        unsigned present = 0;
        for (int k = 0; k < 3; ++k) {
            const int ox = cx[k] - qx;
            const int oz = cz[k] - qz;
            if (ox > 1 || oz > 1) return false;
            present |= 1u << (oz * 2 + ox);
        }
        // Corner bits: 0 = (0,0), 1 = (1,0), 2 = (0,1), 3 = (1,1).
        const unsigned absent = 0xFu & ~present;
        // A proper half of a quad uses three corners and lacks one. Corners (0,0), (1,0) and (0,1)
        // set bits 1, 2 and 4, so present is 7 and absent is 8. A repeated corner leaves two bits
        // absent and is refused.
        if (absent != 1u && absent != 2u && absent != 4u && absent != 8u) return false;
        const int kind = (absent == 1u || absent == 8u) ? 0 : 1;
        if (diagonal >= 0 && diagonal != kind) return false;
        diagonal = kind;
        unsigned char& seen = missing[static_cast<std::size_t>(qz * (nx - 1) + qx)];
        // The missing corner identifies which half this is, so the same bit twice means a doubled
        // triangle.
        if ((seen & absent) != 0) return false;
        seen = static_cast<unsigned char>(seen | absent);
    }
    for (const unsigned char m : missing) {
        // Clearing the lowest set bit must leave another one, meaning that both halves were seen:
        // 1 and 8 give 9, and 9 & 8 is 8. A single half gives 0 and is refused.
        if (m == 0 || (m & (m - 1)) == 0) return false;
    }

    width_ = nx;
    length_ = nz;
    minX_ = minX;
    minZ_ = minZ;
    cellX_ = dx;
    cellZ_ = dz;
    // Missing corner (0,0) or (1,1) leaves the (1,0)-(0,1) diagonal: the heightfield's default.
    flipQuadEdges_ = diagonal == 1;
    vertexOfCell_ = std::move(vertexOfCell);
    heights_.resize(n);
    cellX0_.resize(n);
    cellZ0_.resize(n);
    // Starting from the mesh's bounds lets the range be wider than the vertices need, which leaves
    // room for heights to change without a new shape.
    float lo = mesh.bounds().min().y;
    float hi = mesh.bounds().max().y;
    for (std::size_t c = 0; c < n; ++c) {
        const Vector3& p = v[static_cast<std::size_t>(vertexOfCell_[c])];
        heights_[c] = p.y;
        // The vertex's own x and z are kept, not the rounded grid position, so that a refresh can
        // test for sideways movement by exact comparison.
        cellX0_[c] = p.x;
        cellZ0_[c] = p.z;
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    // A flat mesh gets a range 1 mm thick around its height, so the heightfield's bounds are never
    // empty: a plane at 2 gets 1.9995 to 2.0005.
    if (hi - lo < 1e-3f) {
        lo -= 5e-4f;
        hi += 5e-4f;
    }
    low_ = lo;
    high_ = hi;
    triangleCount_ = tris.size() / 3;
    MakeHeightfieldShape();
    return true;
}

// Makes the Bullet shape over heights_, which it reads in place, so that array must not be
// reallocated while the shape is in use. The argument 1 makes y the up axis.
void MeshShape::MakeHeightfieldShape() {
    heightfield_ = std::make_unique<btHeightfieldTerrainShape>(width_, length_, heights_.data(),
                                                               low_, high_, 1, flipQuadEdges_);
    // Bullet spaces the samples one unit apart, so the cell size goes into the scale along x and
    // z; heights need only the mesh's own scale.
    heightfield_->setLocalScaling(btVector3(cellX_ * scale_.x, scale_.y, cellZ_ * scale_.z));
    // Bullet centres the heightfield on its bounds; this is where that centre sits.
    origin_ = {minX_ + cellX_ * static_cast<float>(width_ - 1) * 0.5f, (low_ + high_) * 0.5f,
               minZ_ + cellZ_ * static_cast<float>(length_ - 1) * 0.5f};
    // Lets Of find the way back from the Bullet shape to this object.
    heightfield_->setUserPointer(this);
    edges_ = std::make_unique<btTriangleInfoMap>();
    heightfield_->setTriangleInfoMap(edges_.get());
    // Two flags a quad, one per triangle, all set because the new edge map is still empty.
    staleEdges_.assign(
        static_cast<std::size_t>(width_ - 1) * static_cast<std::size_t>(length_ - 1) * 2, 1);
}

// Takes inclusive quad ranges, which may reach past the grid and are clamped here.
void MeshShape::MarkEdgesStale(int qx0, int qx1, int qz0, int qz1) {
    qx0 = std::max(qx0, 0);
    qz0 = std::max(qz0, 0);
    qx1 = std::min(qx1, width_ - 2);
    qz1 = std::min(qz1, length_ - 2);
    // An empty column range would turn into a huge count in the fill below. An empty row range
    // needs no test, as the loop does not run.
    if (qx0 > qx1) return;
    for (int z = qz0; z <= qz1; ++z) {
        const std::size_t row = static_cast<std::size_t>(z) * static_cast<std::size_t>(width_ - 1);
        unsigned char* first = staleEdges_.data() + (row + static_cast<std::size_t>(qx0)) * 2;
        std::fill(first, first + static_cast<std::size_t>(qx1 - qx0 + 1) * 2, 1);
    }
}

// Fills one triangle's edge entry if it is stale. The part id holds 2 x + t, so part 7 means x = 3
// and t = 1; with index 2 and 5 columns the slot is (2 * 4 + 3) * 2 + 1 = 23. Does nothing for a
// triangle mesh, whose entries are all made at once.
void MeshShape::PrepareEdge(int part, int index) {
    if (heightfield_ == nullptr) return;
    const int x = part >> 1;
    const int t = part & 1;
    const int z = index;
    if (part < 0 || x > width_ - 2 || z < 0 || z > length_ - 2) return;
    const std::size_t slot = (static_cast<std::size_t>(z) * static_cast<std::size_t>(width_ - 1) +
                              static_cast<std::size_t>(x)) *
                                 2 +
                             static_cast<std::size_t>(t);
    if (staleEdges_[slot] == 0) return;
    staleEdges_[slot] = 0;
    HeightfieldEdgeInfo::Grid grid;
    grid.heights = heights_.data();
    grid.width = width_;
    grid.length = length_;
    // This scale already includes the cell size, so the angles are those of the scaled surface.
    grid.scale = heightfield_->getLocalScaling();
    grid.flipQuadEdges = flipQuadEdges_;
    HeightfieldEdgeInfo::ComputeTriangle(grid, x, z, t, *edges_);
}

// Gives null for other shape types, including the triangle meshes built here, which have no user
// pointer set.
MeshShape* MeshShape::Of(const btCollisionShape* shape) {
    if (shape == nullptr || shape->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return nullptr;
    return static_cast<MeshShape*>(shape->getUserPointer());
}

// Moves the old shape aside with the arrays it points into. Moving a vector hands over its buffer,
// so the addresses inside the old shape stay valid. With keepHeights the heights stay here, for a
// new heightfield over the same array.
void MeshShape::Retire(bool keepHeights) {
    Retired r;
    r.heightfield = std::move(heightfield_);
    r.triangleMesh = std::move(triangleMesh_);
    r.array = std::move(array_);
    r.edges = std::move(edges_);
    if (!keepHeights) r.heights = std::move(heights_);
    r.vertices = std::move(vertices_);
    r.indices = std::move(indices_);
    // One generation is kept: this frees what the previous call put here, so an old shape pointer
    // lasts until the next Retire.
    retired_ = std::move(r);
    heightfield_.reset();
    triangleMesh_.reset();
    array_.reset();
    edges_.reset();
}

// Copies the mesh's data, which RefreshTriangleMesh later compares against and SetScale builds
// from.
void MeshShape::BuildTriangleMesh(const Mesh& mesh) {
    sourceVertices_ = mesh.vertices();
    sourceTriangles_ = mesh.triangles();
    MakeTriangleMeshShape();
}

namespace {

// A triangle mesh whose bounding box reaches kPad past its triangles. Bullet drops a compound's
// part from its pair with a mesh at the first gap between their boxes, and a body resting on a
// face whose normal is an axis sits exactly on the box's side: without the pad its contact is
// lost whenever the solver leaves it a hair above the face, and it falls for a step, is caught
// again and never sleeps.
class PaddedTriangleMesh final : public btBvhTriangleMeshShape {
public:
    // Metres: Bullet's contact breaking threshold, within which contacts are kept.
    static constexpr btScalar kPad = 0.02f;

    using btBvhTriangleMeshShape::btBvhTriangleMeshShape;

    // A floor whose triangles all lie at y = 0 gets a box from -0.02 to 0.02 in y; the triangles
    // themselves do not move.
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        btBvhTriangleMeshShape::getAabb(t, lo, hi);
        lo -= btVector3(kPad, kPad, kPad);
        hi += btVector3(kPad, kPad, kPad);
    }
};

}  // namespace

// The scale is multiplied into the vertices, unlike the heightfield, which keeps it as a shape
// setting. Bullet refers to vertices_ and indices_ without copying them, so any earlier shape must
// be retired before they are refilled.
void MeshShape::MakeTriangleMeshShape() {
    vertices_.resize(sourceVertices_.size() * 3);
    for (std::size_t i = 0; i < sourceVertices_.size(); ++i) {
        vertices_[i * 3 + 0] = sourceVertices_[i].x * scale_.x;
        vertices_[i * 3 + 1] = sourceVertices_[i].y * scale_.y;
        vertices_[i * 3 + 2] = sourceVertices_[i].z * scale_.z;
    }
    indices_ = sourceTriangles_;
    array_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), indices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(sourceVertices_.size()), vertices_.data(),
        static_cast<int>(3 * sizeof(btScalar)));
    triangleMesh_ = std::make_unique<PaddedTriangleMesh>(array_.get(), true, true);
    edges_ = std::make_unique<btTriangleInfoMap>();
    // Works out the edges of the whole mesh now and attaches the map to the shape, so nothing here
    // needs PrepareEdge.
    btGenerateInternalEdgeInfo(triangleMesh_.get(), edges_.get());
    origin_ = Vector3::Zero();
}

// Brings the shape up to date and reports whether anything changed, whether the shape was
// replaced, and the region affected in unscaled mesh space. The hint limits the scan of a
// heightfield only and must cover each moved vertex; null scans everything.
MeshShape::Change MeshShape::Refresh(const Mesh& mesh, const Bounds* hint) {
    source_ = &mesh;
    if (heightfield_ != nullptr) return RefreshHeightfield(mesh, hint);
    return RefreshTriangleMesh(mesh);
}

MeshShape::Change MeshShape::RefreshHeightfield(const Mesh& mesh, const Bounds* hint) {
    Change change;
    const std::size_t cells = heights_.size();
    const auto rebuild = [&]() {
        // Taken first, because building again overwrites the old range. The region then covers
        // both the old surface and the new one.
        Bounds before;
        before.SetMinMax({minX_, low_, minZ_},
                         {minX_ + cellX_ * static_cast<float>(width_ - 1), high_,
                          minZ_ + cellZ_ * static_cast<float>(length_ - 1)});
        Retire(false);
        if (!BuildHeightfield(mesh)) BuildTriangleMesh(mesh);
        change.any = true;
        change.rebuilt = true;
        change.region = before;
        change.region.Encapsulate(mesh.bounds());
        return change;
    };
    // Other counts mean another layout, so the stored vertex order no longer applies.
    if (static_cast<std::size_t>(mesh.vertexCount()) != cells ||
        static_cast<std::size_t>(mesh.triangleCount()) != triangleCount_) {
        return rebuild();
    }

    int x0 = 0, x1 = width_ - 1, z0 = 0, z1 = length_ - 1;
    if (hint != nullptr) {
        // One cell of slack keeps vertices on the hint's edge in the scan.
        x0 = std::max(0, static_cast<int>(std::floor((hint->min().x - minX_) / cellX_)) - 1);
        x1 =
            std::min(width_ - 1, static_cast<int>(std::ceil((hint->max().x - minX_) / cellX_)) + 1);
        z0 = std::max(0, static_cast<int>(std::floor((hint->min().z - minZ_) / cellZ_)) - 1);
        z1 = std::min(length_ - 1,
                      static_cast<int>(std::ceil((hint->max().z - minZ_) / cellZ_)) + 1);
        // The hint lies wholly beside the grid.
        if (x0 > x1 || z0 > z1) return change;
    }

    const Vector3* v = mesh.vertices().data();
    const int* vertexOf = vertexOfCell_.data();
    const float* x0s = cellX0_.data();
    const float* z0s = cellZ0_.data();
    float* heights = heights_.data();
    int cx0 = width_, cx1 = -1, cz0 = length_, cz1 = -1;
    float yLo = Mathf::Infinity, yHi = Mathf::NegativeInfinity;
    for (int z = z0; z <= z1; ++z) {
        const std::size_t row = static_cast<std::size_t>(z) * static_cast<std::size_t>(width_);
        // The dig and the upload before a refit push these arrays out of the cache, and each
        // row starts cold: the next row's lines are asked for while this one is read (16
        // floats or about 5 vertices a line).
        if (z < z1) {
            const std::size_t next =
                row + static_cast<std::size_t>(width_) + static_cast<std::size_t>(x0);
            const int span = x1 - x0;
            for (int k = 0; k <= span; k += 16) {
                __builtin_prefetch(vertexOf + next + k);
                __builtin_prefetch(x0s + next + k);
                __builtin_prefetch(z0s + next + k);
                __builtin_prefetch(heights + next + k);
            }
            // Guesses that the next row's vertices follow one another in the mesh. A wrong guess
            // costs only speed, as the reads below go through vertexOf.
            const auto first = static_cast<std::size_t>(vertexOf[next]);
            for (std::size_t k = 0; k <= static_cast<std::size_t>(span) && first + k < cells;
                 k += 5) {
                __builtin_prefetch(v + first + k);
            }
        }
        int rowFirst = -1, rowLast = -1;
        for (int x = x0; x <= x1; ++x) {
            const std::size_t c = row + static_cast<std::size_t>(x);
            const Vector3& p = v[vertexOf[c]];
            // A vertex that moved sideways breaks the grid, so all is built again. Heights already
            // written by this scan do no harm, because the rebuild replaces them.
            if (p.x != x0s[c] || p.z != z0s[c]) return rebuild();
            const float old = heights[c];
            if (p.y == old) continue;
            heights[c] = p.y;
            if (rowFirst < 0) rowFirst = x;
            rowLast = x;
            // Both old and new heights count, so the region reaches what rested on the former
            // surface as well.
            yLo = std::min(yLo, std::min(old, p.y));
            yHi = std::max(yHi, std::max(old, p.y));
        }
        if (rowFirst < 0) continue;
        cx0 = std::min(cx0, rowFirst);
        cx1 = std::max(cx1, rowLast);
        if (cz0 > z) cz0 = z;
        cz1 = z;
    }
    if (cx1 < 0) return change;

    change.any = true;
    change.region.SetMinMax(
        {minX_ + cellX_ * static_cast<float>(cx0), yLo, minZ_ + cellZ_ * static_cast<float>(cz0)},
        {minX_ + cellX_ * static_cast<float>(cx1), yHi, minZ_ + cellZ_ * static_cast<float>(cz1)});
    if (yLo < low_ || yHi > high_) {
        // The heightfield's bounds are fixed at creation: make a new one around the new range.
        for (const float h : heights_) {
            low_ = std::min(low_, h);
            high_ = std::max(high_, h);
        }
        // The new heightfield reads the same heights_ array, already up to date, so it stays in
        // place.
        Retire(true);
        MakeHeightfieldShape();
        change.rebuilt = true;
        return change;
    }
    // A vertex shapes the quads around it, and their edge entries depend on the quads next
    // to them.
    MarkEdgesStale(cx0 - 2, cx1 + 1, cz0 - 2, cz1 + 1);
    return change;
}

MeshShape::Change MeshShape::RefreshTriangleMesh(const Mesh& mesh) {
    Change change;
    // Compares all the data, so an unchanged mesh keeps its shape; the hint plays no part here.
    if (mesh.vertices() == sourceVertices_ && mesh.triangles() == sourceTriangles_) return change;
    Bounds before;
    if (!sourceVertices_.empty()) {
        // Starts from a real vertex, so that the default box does not stretch the region.
        before.SetMinMax(sourceVertices_.front(), sourceVertices_.front());
        for (const Vector3& p : sourceVertices_)
            before.Encapsulate(p);
    }
    for (const Vector3& p : mesh.vertices())
        before.Encapsulate(p);
    Retire(false);
    // A mesh that has become an even grid changes over to a heightfield here.
    if (!BuildHeightfield(mesh)) BuildTriangleMesh(mesh);
    change.any = true;
    change.rebuilt = true;
    change.region = before;
    return change;
}

// Returns true when the Bullet shape was replaced and pointers to it must be fetched again. A
// heightfield is rescaled in place and gives false, as does an unchanged scale.
bool MeshShape::SetScale(Vector3 scale) {
    scale = SafeScale(scale);
    if (scale == scale_) return false;
    scale_ = scale;
    if (heightfield_ != nullptr) {
        heightfield_->setLocalScaling(btVector3(cellX_ * scale_.x, scale_.y, cellZ_ * scale_.z));
        // Stretching changes the angles between triangles, so each entry has to be worked out
        // again.
        MarkEdgesStale(0, width_ - 2, 0, length_ - 2);
        return false;
    }
    // Rebuilt from the data last taken, not the mesh's current data: a scale change is not a
    // refresh of the vertices.
    Retire(false);
    MakeTriangleMeshShape();
    return true;
}

}  // namespace engine::physics_detail
