/*
 * Turns positions given in world or level coordinates into screen pixels, so that scripted input
 * lands on the sand. Register hands the engine two converters; each finds the current level afresh
 * and passes a world x, y to PixelOnSand, which solves for the depth on the sand plane and
 * projects that point through the main camera. LevelPixel differs only in first taking its point
 * through the level root's transform.
 */
#include "game/input/ScriptSpaces.h"

#include <cmath>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"

namespace game {

namespace {

// The level strokes go to: the level controller's, else the first active level of the scene.
const Level* CurrentLevel() {
    if (const GameManager* manager = GameManager::instance(); manager != nullptr) {
        if (const LevelController* controller = manager->m_LevelController.get();
            controller != nullptr && controller->GetCurrentLevel() != nullptr) {
            return controller->GetCurrentLevel();
        }
    }
    return engine::FindObjectOfType<Level>();
}

// The pixel of the point of the level's first usable sand plane at world x, y: the plane the
// pointer projection of the level would meet.
bool PixelOnSand(const Level& level, engine::Vector2 xy, engine::Vector2& pixel) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    for (const engine::Ref<PlaneDeformer>& entry : level.sandPlanes()) {
        const PlaneDeformer* plane = entry.get();
        if (plane == nullptr || !plane->isActiveAndEnabled()) continue;
        const Plane surface = plane->SurfacePlane();
        // An edge-on plane has no single depth for x, y, so the next plane is tried.
        if (std::fabs(surface.normal.z) < 1e-4f) continue;
        // Solves the plane equation, normal dot point plus distance equals 0, for z: with normal
        // (0, 0.6, 0.8), distance -4 and x, y of (1, 5), z is -(3 - 4) / 0.8 = 1.25.
        const float z = -(surface.normal.x * xy.x + surface.normal.y * xy.y + surface.distance) /
                        surface.normal.z;
        const engine::Vector3 screen = camera->WorldToScreenPoint({xy.x, xy.y, z});
        // A point level with or behind the camera has no usable pixel; this ends the search rather
        // than trying another plane.
        if (screen.z <= 0.0f) return false;
        pixel = {screen.x, screen.y};
        return true;
    }
    return false;
}

}  // namespace

void ScriptSpaces::Register() {
    engine::InputScript::RegisterSpace("sand", &SandPixel);
    engine::InputScript::RegisterSpace("level", &LevelPixel);
}

bool ScriptSpaces::SandPixel(engine::Vector2 world, engine::Vector2& pixel) {
    const Level* level = CurrentLevel();
    return level != nullptr && PixelOnSand(*level, world, pixel);
}

bool ScriptSpaces::LevelPixel(engine::Vector2 local, engine::Vector2& pixel) {
    const Level* level = CurrentLevel();
    if (level == nullptr) return false;
    const engine::Vector3 world = level->transform().TransformPoint({local.x, local.y, 0.0f});
    return PixelOnSand(*level, {world.x, world.y}, pixel);
}

}  // namespace game
