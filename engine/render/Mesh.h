#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Triangle geometry in local space: positions with optional normals, uvs and colours, and three
// indices per triangle. An asset shared by renderers and colliders, which watch version() to know
// when to upload or rebuild.
class Mesh : public Object {
public:
    Mesh() = default;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Replaces the positions; bounds are kept as they were (call RecalculateBounds).
    void SetVertices(std::vector<Vector3> vertices);
    // Copies count positions over the current ones without allocating; count must equal
    // vertexCount(). Bounds are kept as they were.
    void UpdateVertices(const Vector3* data, std::size_t count);
    // Copies count positions over those from index first on, without allocating; the range
    // must lie inside the vertices. Only that range counts as changed (ChangedVertices).
    void UpdateVertices(std::size_t first, const Vector3* data, std::size_t count);
    // The same for the positions and the uvs of the range together, as one write; the range
    // must lie inside both.
    void UpdateVertices(std::size_t first, const Vector3* data, const Vector2* uv,
                        std::size_t count);
    const std::vector<Vector3>& normals() const { return normals_; }
    // Empty, or one per vertex.
    void SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector2>& uv() const { return uv_; }
    // Empty, or one per vertex.
    void SetUV(std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return colors_; }
    // Empty, or one per vertex.
    void SetColors(std::vector<Color> colors);
    const std::vector<int>& triangles() const { return triangles_; }
    // Three vertex indices per triangle, clockwise seen from the front in this left-handed world;
    // indices outside the vertex range are a programmer error.
    void SetTriangles(std::vector<int> triangles);

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // Local-space box around the vertices as last computed or set.
    const Bounds& bounds() const { return bounds_; }
    // Sets the bounds as given, without looking at the vertices.
    void SetBounds(Bounds bounds) { bounds_ = bounds; }
    void RecalculateBounds();
    // Smooth normals: the area-weighted sum of the faces around each vertex. Reuses the normal
    // storage, so it allocates only when the vertex count has grown.
    void RecalculateNormals();
    // The same, for a mesh of which only vertices inside changed (a mesh-space box) have moved
    // since its normals were last computed: recomputes the normals of the vertices that share a
    // triangle with one of them, in the same order of sums, and keeps the others. Without
    // normals yet, or with a vertex count they do not match, recomputes them all. Allocates
    // only the first time after the triangles or the vertex count change.
    void RecalculateNormals(const Bounds& changed);
    // Builds now the table RecalculateNormals(changed) reads, so that its next call does not
    // allocate.
    void PrepareNormalUpdates();
    // Clears every array; the bounds become empty at the origin.
    void Clear();

    // Hint that the mesh is rewritten often (the GL backend then streams it).
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    // Rises on every write of vertices, normals, uvs, colours or triangles.
    std::uint64_t version() const { return version_; }
    // Rises when the triangles are replaced or the mesh cleared.
    std::uint64_t trianglesVersion() const { return trianglesVersion_; }
    // The vertices [first, end) that every write after version `since` touched together (their
    // positions, normals, uvs or colours), for a reader that sends only what changed. False
    // when that is not known: `since` is too many writes back, or later than version().
    bool ChangedVertices(std::uint64_t since, std::size_t& first, std::size_t& end) const;

    // A new mesh with the same data and bounds, owned by the caller.
    std::unique_ptr<Mesh> Clone() const;

    // A flat grid in local X/Z at Y 0 centred on the origin, facing +Y, uv 0..1 across it;
    // (cellsX + 1) * (cellsZ + 1) vertices. Cell counts below 1 read as 1.
    static std::unique_ptr<Mesh> MakeGrid(float sizeX, float sizeZ, int cellsX, int cellsZ);
    // A UV sphere centred on the origin; segments around (at least 3), half as many rings.
    static std::unique_ptr<Mesh> MakeSphere(float radius, int segments);
    // A square of side size in local X/Y facing -Z (towards a camera at negative z).
    static std::unique_ptr<Mesh> MakeQuad(float size = 1.0f);
    // A box centred on the origin with the given edge lengths, flat-shaded faces.
    static std::unique_ptr<Mesh> MakeBox(Vector3 size = Vector3::One());

private:
    // A write of vertices [first, end); without a range, of all of them.
    void Touch();
    void Touch(std::size_t first, std::size_t end);
    Vector3 NormalOf(int vertex) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
    std::uint64_t trianglesVersion_ = 1;
    // The vertex ranges of the last writes: entry v % kWrites is the range of version v.
    static constexpr std::size_t kWrites = 8;
    // Unwritten entries stand for every vertex.
    struct Written {
        std::size_t first = 0;
        std::size_t end = static_cast<std::size_t>(-1);
    };
    Written written_[kWrites] = {};
    bool dynamic_ = false;

    // The triangles around vertex v, in increasing order, are trianglesOfVertex_[
    // firstTriangleOfVertex_[v] .. firstTriangleOfVertex_[v + 1]); a triangle that names a
    // vertex twice is listed twice. Valid while trianglesOfVerticesValid_ (PrepareNormalUpdates).
    std::vector<int> firstTriangleOfVertex_;
    std::vector<int> trianglesOfVertex_;
    // Scratch of RecalculateNormals(changed): 1 for each vertex whose normal it recomputes.
    std::vector<unsigned char> normalDue_;
    bool trianglesOfVerticesValid_ = false;
};

}  // namespace engine
