#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ray.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "game/sand/ShapeData.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class PlaneDeformer;
class PlayerEating;

// The root component of a level template. Awake stops the level's trails and collects its sand
// planes; Start digs the start shapes and a hole under every listed ball. Every dig is sent to
// all of the level's planes, each of which ignores what falls outside its own rectangle.
class Level : public engine::Behaviour {
public:
    // Enemies to eat to complete the level; the session never asks for fewer than 1.
    int totalEnemieToEat = 0;
    // Enemy balls that get a start hole under them.
    std::vector<engine::Ref<engine::GameObject>> pinkBallEnemies;
    // The level's player balls (their root objects).
    std::vector<engine::Ref<engine::GameObject>> playerBalls;
    // Where the sand booster's effect is placed; may be empty.
    engine::Ref<engine::GameObject> sandEffectLevel;
    // Start shapes, dug in order on the level's first frame.
    std::vector<ShapeData> holesTomake;

    // A round hole at a world point on every plane; radius in world metres, power unused.
    void DoformMesh(engine::Vector3 hit, float radius, float power);
    // A round hole with the default radius: the game manager's radiusOfDeformation, or 1.4
    // without a game manager.
    void DoformMesh(engine::Vector3 hit);
    // A trench between two world points on every plane; radius in world metres, power unused.
    void DeformAlongLine(engine::Vector3 hit, engine::Vector3 nextpoint, float radius, float power);
    // A trench with the default radius (see DoformMesh).
    void DeformAlongLine(engine::Vector3 hit, engine::Vector3 nextpoint);
    // A round hole of radius (world metres) at the object's world position; nothing for null.
    void PlayerHole(engine::Transform* holeTransform, float radius);
    // Trenches from each point to the next; a pair with a destroyed or empty entry is skipped.
    // planeDistance and spacing have no effect.
    void CreateHolePath(const std::vector<engine::Ref<engine::Transform>>& points, float radius,
                        float planeDistance, float spacing);
    // Digs the start shapes of holesTomake.
    void ApplyStartMesh();

    // Where the ray meets the infinite surface plane of the first live, active and enabled sand
    // plane in hierarchy order that lies ahead of the ray's origin. False (world set to zero)
    // when there is none.
    bool TryProjectPointer(const engine::Ray& ray, engine::Vector3& world) const;
    // The eaters of the player balls (each once, in list order); when none of them has one,
    // every active eater of the level that wears a skin and is not itself edible.
    std::vector<engine::Ref<PlayerEating>> GetHungryPlayers() const;
    // The number of player balls, fixed at creation: 1 when the level lists none.
    int TotalBalls() const { return m_TotalBalls; }

    // The sand planes of the level, inactive ones included, in hierarchy order; fixed at
    // creation.
    const std::vector<engine::Ref<PlaneDeformer>>& sandPlanes() const { return sandPlanes_; }

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<Level>& t);

private:
    // The dig radius of the default-radius forms.
    static float DefaultRadius();

    std::vector<engine::Ref<PlaneDeformer>> sandPlanes_;
    int m_TotalBalls = 1;
};

}  // namespace game
