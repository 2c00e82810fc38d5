/*
 * Holds triangle geometry, keeps its derived bounds and normals on request, and builds the stock
 * shapes. Writes to the vertex arrays or triangles end in Touch, which raises the version and
 * records the affected range in a small ring that ChangedVertices reads back. Normals are computed
 * either for the whole mesh or, through a cached table from vertices to triangles, just around a
 * changed box. That table depends on the triangles and the vertex count, so moving vertices leaves
 * it valid. The shape builders fill plain arrays and hand them to Assemble.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

// A built-in shape's mesh from its arrays, with bounds around its vertices.
std::unique_ptr<Mesh> Assemble(const char* name, std::vector<Vector3> vertices,
                               std::vector<Vector3> normals, std::vector<Vector2> uv,
                               std::vector<int> triangles) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName(name);
    // Vertices must go in before triangles, because SetTriangles drops any triangle whose indices
    // exceed the current vertex count.
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

void Mesh::Touch() {
    Touch(0, vertices_.size());
}

// The version is raised first, so the range lands in the slot of the new version. With eight
// slots, version 9 overwrites the range of version 1.
void Mesh::Touch(std::size_t first, std::size_t end) {
    ++version_;
    written_[version_ % kWrites] = Written{first, end};
}

// Unites the ranges of versions since + 1 to version_. At version 10 with since 7, it reads slots
// 0, 1 and 2, which belong to versions 8, 9 and 10. A reader that gets false has to take the whole
// mesh.
bool Mesh::ChangedVertices(std::uint64_t since, std::size_t& first, std::size_t& end) const {
    if (since > version_ || version_ - since >= kWrites) return false;
    first = vertices_.size();
    end = 0;
    for (std::uint64_t v = since + 1; v <= version_; ++v) {
        const Written& w = written_[v % kWrites];
        first = std::min(first, w.first);
        end = std::max(end, w.end);
    }
    // A recorded end can exceed the present vertex count, either because the array has shrunk or
    // because the slot is unwritten and holds the largest value.
    end = std::min(end, vertices_.size());
    // With since equal to version_ the loop does not run, and the answer is true with the empty
    // range 0 to 0.
    if (first >= end) first = end = 0;
    return true;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    // The table stores indices and no positions, so an array of equal size can keep it.
    if (vertices.size() != vertices_.size()) trianglesOfVerticesValid_ = false;
    vertices_ = std::move(vertices);
    Touch();
}

void Mesh::UpdateVertices(const Vector3* data, std::size_t count) {
    assert(count == vertices_.size() && "UpdateVertices keeps the vertex count");
    assert((data != nullptr || count == 0) && "null vertex data");
    // With asserts compiled out, a mismatched call leaves both the data and the version untouched.
    if (count != vertices_.size() || (data == nullptr && count != 0)) return;
    std::copy(data, data + count, vertices_.begin());
    Touch();
}

void Mesh::UpdateVertices(std::size_t first, const Vector3* data, std::size_t count) {
    assert(first <= vertices_.size() && count <= vertices_.size() - first &&
           "UpdateVertices range outside the vertices");
    assert((data != nullptr || count == 0) && "null vertex data");
    // Comparing against size - first avoids a sum that could wrap, and testing first beforehand
    // keeps the subtraction from going below zero. With 10 vertices and first 4, a count of 7 is
    // refused because only 6 remain.
    if (first > vertices_.size() || count > vertices_.size() - first) return;
    if (data == nullptr && count != 0) return;
    std::copy(data, data + count, vertices_.begin() + static_cast<std::ptrdiff_t>(first));
    Touch(first, first + count);
}

void Mesh::UpdateVertices(std::size_t first, const Vector3* data, const Vector2* uv,
                          std::size_t count) {
    assert(first <= vertices_.size() && count <= vertices_.size() - first &&
           first + count <= uv_.size() && "UpdateVertices range outside the vertices or uvs");
    assert(((data != nullptr && uv != nullptr) || count == 0) && "null vertex data");
    if (first > vertices_.size() || count > vertices_.size() - first) return;
    // The uv array may be empty or shorter than the vertices, so it needs its own test. The sum
    // cannot wrap here, as the check above bounds it by the vertex count.
    if (first + count > uv_.size()) return;
    if ((data == nullptr || uv == nullptr) && count != 0) return;
    std::copy(data, data + count, vertices_.begin() + static_cast<std::ptrdiff_t>(first));
    std::copy(uv, uv + count, uv_.begin() + static_cast<std::ptrdiff_t>(first));
    // One Touch covers both arrays, so the pair uses a single version and a single slot of the
    // ring.
    Touch(first, first + count);
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    Touch();
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Touch();
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    assert(triangles.size() % 3 == 0 && "triangles come in threes");
#ifndef NDEBUG
    for (int i : triangles) {
        assert(i >= 0 && i < vertexCount() && "triangle index outside the vertices");
    }
#endif
    // A release build keeps only whole, valid triangles so that no reader indexes out of range.
    std::vector<int> valid;
    valid.reserve(triangles.size());
    // Leftover indices after the last whole triple are dropped. Seven indices give two triangles,
    // starting at 0 and 3.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const int n = vertexCount();
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        valid.push_back(a);
        valid.push_back(b);
        valid.push_back(c);
    }
    triangles_ = std::move(valid);
    trianglesOfVerticesValid_ = false;
    ++trianglesVersion_;
    Touch();
}

// Leaves version() alone, since that counts writes to the arrays and not to the bounds.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = vertices_.front();
    Vector3 hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    // Summed in place: the sand recomputes normals many times a second and must not allocate.
    std::vector<Vector3>& sum = normals_;
    // Old normals must be zeroed before summing; assign does this within the existing storage when
    // it is large enough.
    sum.assign(vertices_.size(), Vector3::Zero());
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Clockwise winding in a left-handed world: (b - a) x (c - a) points out of the front.
        const Vector3 face =
            Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The cross product is added unnormalized because its length is twice the triangle's area,
        // which gives larger faces more weight. For (0,0,0), (0,0,1), (1,0,1) it is (0,1,0), with
        // length 1 for an area of 0.5.
        sum[a] += face;
        sum[b] += face;
        sum[c] += face;
    }
    for (Vector3& n : sum)
        n = n.Normalized();
    Touch();
}

// Builds the table with a counting sort: count the uses of each vertex, turn the counts into start
// offsets, then place the triangle numbers.
void Mesh::PrepareNormalUpdates() {
    if (trianglesOfVerticesValid_) return;
    const std::size_t n = vertices_.size();
    firstTriangleOfVertex_.assign(n + 1, 0);
    // Counts go one place to the right so that the running sum yields starts. Triangles 0,1,2 and
    // 0,2,3 over four vertices give 0,2,1,2,1, which sums to 0,2,3,5,6; vertex 2 then owns places
    // 3 and 4.
    for (const int v : triangles_)
        ++firstTriangleOfVertex_[static_cast<std::size_t>(v) + 1];
    for (std::size_t v = 0; v < n; ++v)
        firstTriangleOfVertex_[v + 1] += firstTriangleOfVertex_[v];
    trianglesOfVertex_.resize(triangles_.size());
    // Filled in triangle order, so that each vertex's list is increasing.
    std::vector<int> next(firstTriangleOfVertex_.begin(), firstTriangleOfVertex_.end() - 1);
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        const auto v = static_cast<std::size_t>(triangles_[i]);
        trianglesOfVertex_[static_cast<std::size_t>(next[v]++)] = static_cast<int>(i / 3);
    }
    // The flags start at zero and RecalculateNormals(changed) resets each one it uses, so they
    // need no clearing between calls.
    normalDue_.assign(n, 0);
    trianglesOfVerticesValid_ = true;
}

// Needs a valid table, so PrepareNormalUpdates must have run since the triangles or vertex count
// last changed.
Vector3 Mesh::NormalOf(int vertex) const {
    // Summed in the order RecalculateNormals() adds the faces, so that both give equal normals.
    Vector3 sum = Vector3::Zero();
    const auto v = static_cast<std::size_t>(vertex);
    for (int k = firstTriangleOfVertex_[v]; k < firstTriangleOfVertex_[v + 1]; ++k) {
        const auto t =
            static_cast<std::size_t>(trianglesOfVertex_[static_cast<std::size_t>(k)]) * 3;
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        sum += Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    }
    return sum.Normalized();
}

// Works in two passes: the first marks the vertices affected, the second computes each marked
// normal once, however many moved triangles share it. The test reads current positions, so the
// vertices must be written before this call and the box must contain their new places.
void Mesh::RecalculateNormals(const Bounds& changed) {
    if (normals_.size() != vertices_.size()) {
        RecalculateNormals();
        return;
    }
    PrepareNormalUpdates();
    // A box kept as centre and extents puts its faces a rounding step or two off the
    // coordinates it was made from; the test leaves that much room, so that the vertices on
    // its faces still count as moved.
    const auto room = [](float centre, float extent) {
        // The room grows with the coordinates, as float rounding does: centre 10 and extent 2 give
        // about 0.000012. The tiny constant keeps it above zero for a point box at the origin.
        return (std::fabs(centre) + std::fabs(extent)) * 1e-6f + 1e-30f;
    };
    const Vector3 slack(room(changed.center.x, changed.extents.x),
                        room(changed.center.y, changed.extents.y),
                        room(changed.center.z, changed.extents.z));
    const Vector3 lo = changed.min() - slack;
    const Vector3 hi = changed.max() + slack;
    // The range of vertex indices marked, so that the second pass reads only that far.
    std::size_t first = vertices_.size(), last = 0;
    const auto mark = [&](int vertex) {
        const auto v = static_cast<std::size_t>(vertex);
        normalDue_[v] = 1;
        first = std::min(first, v);
        last = std::max(last, v);
    };
    for (std::size_t v = 0; v < vertices_.size(); ++v) {
        const Vector3& p = vertices_[v];
        if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) {
            continue;
        }
        for (int k = firstTriangleOfVertex_[v]; k < firstTriangleOfVertex_[v + 1]; ++k) {
            const auto t =
                static_cast<std::size_t>(trianglesOfVertex_[static_cast<std::size_t>(k)]);
            // All three corners are marked, since moving one corner tilts the face and so alters
            // the normals of the other two.
            mark(triangles_[t * 3]);
            mark(triangles_[t * 3 + 1]);
            mark(triangles_[t * 3 + 2]);
        }
    }
    if (first > last) return;
    for (std::size_t v = first; v <= last; ++v) {
        if (normalDue_[v] == 0) continue;
        normalDue_[v] = 0;
        normals_[v] = NormalOf(static_cast<int>(v));
    }
    // The recorded range ends one past the last marked vertex and may include unmarked ones in
    // between.
    Touch(first, last + 1);
}

void Mesh::Clear() {
    trianglesOfVerticesValid_ = false;
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    ++trianglesVersion_;
    Touch();
}

// The copy's version counters start afresh at 1 and its triangle table is left to be built on
// demand, so its versions cannot be compared with the source's.
std::unique_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_unique<Mesh>();
    copy->SetName(name());
    copy->vertices_ = vertices_;
    copy->normals_ = normals_;
    copy->uv_ = uv_;
    copy->colors_ = colors_;
    copy->triangles_ = triangles_;
    copy->bounds_ = bounds_;
    copy->dynamic_ = dynamic_;
    return copy;
}

std::unique_ptr<Mesh> Mesh::MakeGrid(float sizeX, float sizeZ, int cellsX, int cellsZ) {
    // At least one cell each way also keeps the divisions for u and v from dividing by zero.
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    const int rowLength = cellsX + 1;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    vertices.reserve(static_cast<std::size_t>(rowLength * (cellsZ + 1)));
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cellsX);
            const float v = static_cast<float>(z) / static_cast<float>(cellsZ);
            vertices.emplace_back((u - 0.5f) * sizeX, 0.0f, (v - 0.5f) * sizeZ);
            normals.push_back(Vector3::Up());
            uv.emplace_back(u, v);
        }
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(cellsX * cellsZ * 6));
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // Vertices are stored row by row along X. With cellsX 2 a row has 3 vertices, so cell
            // x 1, z 0 has corners 1, 2, 4 and 5 and yields triangles 1,4,5 and 1,5,2.
            const int i00 = z * rowLength + x;
            const int i10 = i00 + 1;
            const int i01 = i00 + rowLength;
            const int i11 = i01 + 1;
            // Clockwise seen from +Y in a left-handed world.
            triangles.insert(triangles.end(), {i00, i01, i11, i00, i11, i10});
        }
    }
    return Assemble("Grid", std::move(vertices), std::move(normals), std::move(uv),
                    std::move(triangles));
}

std::unique_ptr<Mesh> Mesh::MakeSphere(float radius, int segments) {
    segments = std::max(3, segments);
    // Eight segments give 4 rings, hence 5 rows of 9 vertices, 45 in all.
    const int rings = std::max(2, segments / 2);
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = v * Mathf::PI;
        // The last column repeats the position of the first with u 1 instead of 0, so the texture
        // does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float azimuth = u * 2.0f * Mathf::PI;
            // Polar 0 gives y -1, so rows run from the bottom pole to the top and v rises with
            // height.
            const Vector3 n(std::sin(polar) * std::cos(azimuth), -std::cos(polar),
                            std::sin(polar) * std::sin(azimuth));
            vertices.push_back(n * radius);
            normals.push_back(n);
            uv.emplace_back(u, v);
        }
    }
    std::vector<int> triangles;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s;
            const int b = a + 1;
            const int c = a + row;
            const int d = c + 1;
            // Clockwise seen from outside; at the poles one of the pair has no area.
            if (r > 0) triangles.insert(triangles.end(), {a, d, b});
            // In the top band c and d both sit on the pole, so this triangle is left out there; in
            // the bottom band a and b coincide, and the other one is left out.
            if (r < rings - 1) triangles.insert(triangles.end(), {a, c, d});
        }
    }
    return Assemble("Sphere", std::move(vertices), std::move(normals), std::move(uv),
                    std::move(triangles));
}

std::unique_ptr<Mesh> Mesh::MakeQuad(float size) {
    const float h = size * 0.5f;
    // Clockwise as seen from -Z.
    return Assemble("Quad", {{-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}, {-h, h, 0.0f}},
                    {Vector3::Back(), Vector3::Back(), Vector3::Back(), Vector3::Back()},
                    {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}, {0, 3, 2, 0, 2, 1});
}

std::unique_ptr<Mesh> Mesh::MakeBox(Vector3 size) {
    const Vector3 h = size * 0.5f;
    struct Face {
        Vector3 normal, right, up;
    };
    // up x right == normal keeps every face clockwise from outside.
    const Face faces[6] = {
        {Vector3::Back(), Vector3::Right(), Vector3::Up()},
        {Vector3::Forward(), Vector3::Left(), Vector3::Up()},
        {Vector3::Right(), Vector3::Forward(), Vector3::Up()},
        {Vector3::Left(), Vector3::Back(), Vector3::Up()},
        {Vector3::Up(), Vector3::Right(), Vector3::Forward()},
        {Vector3::Down(), Vector3::Right(), Vector3::Back()},
    };
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    // Each face gets its own four vertices, because a corner shared between faces could not hold
    // three different normals. The box therefore has 24 vertices and 36 indices.
    for (const Face& f : faces) {
        const int base = static_cast<int>(vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vector2& c : corners) {
            // Gives a corner of a cube reaching from -1 to 1, which is then scaled by the half
            // size. For size (2,4,6), the first corner of the back face becomes (-1,-2,-3).
            const Vector3 p = f.normal + f.right * c.x + f.up * c.y;
            vertices.push_back(Vector3::Scale(p, h));
            normals.push_back(f.normal);
            uv.emplace_back((c.x + 1.0f) * 0.5f, (c.y + 1.0f) * 0.5f);
        }
        // Indices are offset by the vertices already stored: the third face has base 8 and adds
        // 8,11,10 and 8,10,9.
        triangles.insert(triangles.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
    }
    return Assemble("Cube", std::move(vertices), std::move(normals), std::move(uv),
                    std::move(triangles));
}

}  // namespace engine
