#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {
template <class T>
class TypeBuilder;
class Mesh;
}  // namespace engine

namespace game {

// Undiggable rock: a prism of any simple outline in the object's local X-Y plane, reaching from
// just in front of the sand surface to the trench floor. Awake builds its mesh and gives it to
// the MeshFilter (drawn as stone) and the MeshCollider (static) of the same object; digging
// the sand behind it opens nothing, because the rock fills the trench.
class Rock : public engine::Component {
public:
    // Corners in local metres, in order around the outline (either way round); the outline
    // must not cross itself. Fewer than three corners build nothing.
    std::vector<engine::Vector2> outline;
    // How far the prism reaches towards the camera (local -Z) and away from it (local +Z), in
    // metres from the object's origin. At the play depth, 2.05 and 2 span the sand from its
    // surface to its floor.
    float front = 2.05f;
    float back = 2.0f;

    Rock();
    ~Rock() override;

    // The prism of an outline: flat-shaded sides and caps; null when the outline has fewer
    // than three corners, no area, or crosses itself so that it cannot be filled.
    static std::unique_ptr<engine::Mesh> BuildPrism(const std::vector<engine::Vector2>& outline,
                                                    float front, float back);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<Rock>& t);

private:
    std::unique_ptr<engine::Mesh> mesh_;
};

}  // namespace game
