/*
 * Passes digs on to the sand planes below the level in the hierarchy, finds where a pointer ray
 * meets them and picks out the balls that eat. Holes, paths and start shapes all end in the
 * four-argument DeformAlongLine, which hands world points to each plane still alive. Awake fills
 * the plane list that digging and pointer projection walk, so before it has run both find nothing.
 */
#include "game/sand/Level.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/render/TrailRenderer.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerEating.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/GameManager.h"
#include "game/ui/PlayerSkin.h"

namespace game {

namespace {

constexpr float kFallbackRadius = 1.4f;
// Handed along with the digs, but their depth comes from each plane's minY, so changing this
// alters no hole.
constexpr float kDigPower = 8.0f;
// World metres: the hole's flat floor reaches 1.0 from the ball's centre and its rim meets the
// surface at 1.5.
constexpr float kBallHoleRadius = 1.5f;

}  // namespace

void Level::Awake() {
    for (engine::TrailRenderer* trail : GetComponentsInChildren<engine::TrailRenderer>(true)) {
        trail->SetEmitting(false);
        trail->Clear();
        trail->SetEnabled(false);
    }
    // Emptied first, so that another call cannot list a plane twice and dig it twice per stroke.
    sandPlanes_.clear();
    for (PlaneDeformer* plane : GetComponentsInChildren<PlaneDeformer>(true))
        sandPlanes_.emplace_back(plane);
    // An empty list stands for none listed, which counts as one ball.
    m_TotalBalls = playerBalls.empty() ? 1 : static_cast<int>(playerBalls.size());
}

void Level::Start() {
    // A plane ignores digs until its own Awake has copied its mesh, so the first digs wait for
    // Start.
    ApplyStartMesh();
    for (const engine::Ref<engine::GameObject>& ball : playerBalls) {
        if (engine::GameObject* go = ball.get()) PlayerHole(&go->transform(), kBallHoleRadius);
    }
    for (const engine::Ref<engine::GameObject>& enemy : pinkBallEnemies) {
        if (engine::GameObject* go = enemy.get()) PlayerHole(&go->transform(), kBallHoleRadius);
    }
}

float Level::DefaultRadius() {
    const GameManager* manager = GameManager::instance();
    return manager != nullptr ? manager->radiusOfDeformation : kFallbackRadius;
}

void Level::DoformMesh(engine::Vector3 hit, float radius, float power) {
    // With both ends at one point the segment has no length, and the trench shrinks to a round
    // hole.
    DeformAlongLine(hit, hit, radius, power);
}

void Level::DoformMesh(engine::Vector3 hit) {
    DoformMesh(hit, DefaultRadius(), kDigPower);
}

void Level::DeformAlongLine(engine::Vector3 hit, engine::Vector3 nextpoint, float radius,
                            float power) {
    for (const engine::Ref<PlaneDeformer>& entry : sandPlanes_) {
        if (PlaneDeformer* plane = entry.get())
            plane->DeformAlongLine(hit, nextpoint, radius, power);
    }
}

void Level::DeformAlongLine(engine::Vector3 hit, engine::Vector3 nextpoint) {
    DeformAlongLine(hit, nextpoint, DefaultRadius(), kDigPower);
}

void Level::PlayerHole(engine::Transform* holeTransform, float radius) {
    if (holeTransform == nullptr) return;
    DoformMesh(holeTransform->position(), radius, kDigPower);
}

void Level::CreateHolePath(const std::vector<engine::Ref<engine::Transform>>& points, float radius,
                           float planeDistance, float spacing) {
    (void)planeDistance;
    (void)spacing;
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list. A single point
    // digs nothing. With points A, null, B both pairs contain the null, so A is not joined to B
    // either.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const engine::Transform* from = points[i].get();
        const engine::Transform* to = points[i + 1].get();
        if (from == nullptr || to == nullptr) continue;
        DeformAlongLine(from->position(), to->position(), radius, kDigPower);
    }
}

void Level::ApplyStartMesh() {
    for (const ShapeData& shape : holesTomake) {
        if (shape.pointsInfo.empty()) continue;
        switch (shape.shapeType) {
            case ShapeType::Line:
                CreateHolePath(shape.pointsInfo, shape.radiusOfShape, 0.0f, 0.0f);
                break;
            case ShapeType::Circle:
                // Each point gets its own hole of the shape's radius, unconnected to the others;
                // PlayerHole skips the null ones.
                for (const engine::Ref<engine::Transform>& point : shape.pointsInfo)
                    PlayerHole(point.get(), shape.radiusOfShape);
                break;
            case ShapeType::None:
            default:
                break;
        }
    }
}

bool Level::TryProjectPointer(const engine::Ray& ray, engine::Vector3& world) const {
    world = engine::Vector3::Zero();
    for (const engine::Ref<PlaneDeformer>& entry : sandPlanes_) {
        const PlaneDeformer* plane = entry.get();
        if (plane == nullptr || !plane->isActiveAndEnabled()) continue;
        const Plane surface = plane->SurfacePlane();
        const float den = engine::Vector3::Dot(surface.normal, ray.direction);
        // A ray along the surface never crosses it, and dividing by a den near 0 would give a huge
        // or undefined distance.
        if (engine::Mathf::Approximately(den, 0.0f)) continue;
        // Solves Dot(normal, origin + direction * enter) + distance = 0 for enter. With normal (0,
        // 1, 0), distance 0, origin height 10 and direction y -0.5, enter is -10 / -0.5 = 20 and
        // the hit has height 0. The result counts in lengths of direction, so direction need not
        // be a unit vector.
        const float enter =
            (-engine::Vector3::Dot(surface.normal, ray.origin) - surface.distance) / den;
        // A surface behind the origin gives a negative value, and the search goes on with the next
        // plane.
        if (enter > 0.0f) {
            world = ray.origin + ray.direction * enter;
            return true;
        }
    }
    return false;
}

std::vector<engine::Ref<PlayerEating>> Level::GetHungryPlayers() const {
    std::vector<engine::Ref<PlayerEating>> eaters;
    const auto add = [&eaters](PlayerEating* eater) {
        if (eater == nullptr) return;
        // Two listed balls can lead to the same eater, for example a root and its child.
        const bool listed = std::any_of(eaters.begin(), eaters.end(),
                                        [eater](const auto& e) { return e.get() == eater; });
        if (!listed) eaters.emplace_back(eater);
    };
    for (const engine::Ref<engine::GameObject>& ball : playerBalls) {
        const engine::GameObject* go = ball.get();
        if (go == nullptr) continue;
        PlayerEating* eater = go->GetComponent<PlayerEating>();
        // The ball's own eater wins over one on a child; when neither exists, add drops the null.
        add(eater != nullptr ? eater : go->GetComponentInChildren<PlayerEating>());
    }
    // One eater found through the list is enough to leave out the search of the whole level.
    if (!eaters.empty()) return eaters;
    for (PlayerEating* eater : GetComponentsInChildren<PlayerEating>()) {
        const engine::GameObject& go = eater->gameObject();
        // Both components are looked for on the eater's own object, so a skin on a child does not
        // count.
        if (go.GetComponent<Eatable>() == nullptr && go.GetComponent<PlayerSkin>() != nullptr) {
            add(eater);
        }
    }
    return eaters;
}

// The plane list and the ball count are left out because Awake works them out from the level
// itself.
void Level::Reflect(engine::TypeBuilder<Level>& t) {
    t.Field("totalEnemieToEat", &Level::totalEnemieToEat)
        .Field("pinkBallEnemies", &Level::pinkBallEnemies)
        .Field("playerBalls", &Level::playerBalls)
        .Field("sandEffectLevel", &Level::sandEffectLevel)
        .Field("holesTomake", &Level::holesTomake);
}

}  // namespace game
