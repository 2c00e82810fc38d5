#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"

namespace engine {
class Camera;
class ParticleSystem;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class Level;
class LevelController;

// Turns touch 0 (or, without touches, the left mouse button) into dig strokes on the sand of
// the current level, and swipes into rope cuts. Update reads the pointer once per frame, from
// the first Initlize on.
class InputController : public engine::Behaviour {
public:
    // At most this many rope hits are looked at per ray.
    static constexpr int kRopeHitCapacity = 16;

    // Sand spray moved to every dug point; may be null.
    engine::Ref<engine::ParticleSystem> sandParticle;
    // Least world distance in metres between two dug points of a stroke.
    float minDrawDistance = 0.0f;

    // Rope Cut: layers of the rope chunks' colliders.
    engine::LayerMask ropeLayer;
    // Screen spacing in pixels of the rays of one swipe; values below 4 act as 4.
    float ropeSampleStepPixels = 0.0f;

    // Starts reading the pointer for the level in play: takes the main camera and the game
    // manager's level controller, forgets the level and ends the stroke. Called when a level
    // has been (re)built.
    void Initlize();
    bool CanReadInput() const { return m_CanReadInput; }
    // Ends the stroke: the next dig is a round hole and the next rope ray starts a new swipe.
    void ResetFreeDrawStroke();
    // Stops the sand spray and its child systems emitting; live particles finish.
    void StopSand();
    // One pointer sample at a screen position (pixels, y up): cuts ropes under the swipe when
    // the level has any, then digs where the camera ray meets the sand. Ignored without a level
    // controller, a current level or a camera.
    void HandlePointer(engine::Vector2 screenPos);

    // One ray of the held camera through a screen position against the rope layer, triggers
    // included, up to 200 m; true when it cut a rope. False without a camera.
    bool TryCutRope(engine::Vector2 screenPos);
    // Rays from the last swept position (not cast again) to currentPos, evenly spaced at least
    // the sample step apart, 1 to 32 of them; a single ray at the first sample of a swipe.
    // True when any of them cut a rope.
    bool TryCutRopeSwipe(engine::Vector2 currentPos);

    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

    static void Reflect(engine::TypeBuilder<InputController>& t);

private:
    // The sand booster of the level in play is running.
    static bool SandBoosterRunning();
    void EndStroke();
    void ShowSandAt(engine::Vector3 hit);

    engine::Ref<engine::Camera> m_mainCamera;
    bool m_CanReadInput = false;
    engine::Ref<LevelController> m_LevelController;
    // The level the current strokes belong to.
    engine::Ref<Level> m_CurrentLevel;
    // The last dug point of the stroke (world) and its screen position (pixels).
    engine::Vector3 previousHitPoint;
    bool hasPreviousPoint = false;
    engine::Vector2 lastScreenPoint;
    bool hasScreenPoint = false;
    bool levelHasRopes = false;
    // Finger id of the touch being followed; -1 when none.
    int activeFinger = -1;

    engine::Vector2 lastRopeScreenPos;
    bool hasLastRopeScreenPos = false;
    // Reused by every rope ray; valid only during one TryCutRope.
    std::array<engine::RaycastHit, kRopeHitCapacity> ropeHits{};
    // The particle systems under sandParticle, looked up once for that spray rather than on
    // every dug sample.
    std::vector<engine::Ref<engine::ParticleSystem>> sprayParts_;
    engine::Ref<engine::ParticleSystem> sprayPartsOf_;
};

}  // namespace game
