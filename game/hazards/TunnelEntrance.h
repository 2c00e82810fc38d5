#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class TunnelTraveler;

// A tunnel's entrance: a ball entering its trigger (OnTriggerEnter) is taken out of the
// simulation, shrunk where it is, held small, moved to the exit, grown back and pushed out
// along the exit's up axis, by a routine of the entrance. A journey that ends early (the
// entrance disabled or destroyed, the exit or the ball gone) gives the ball back as it was:
// its scale, its bodies' physics, and free to travel again.
class TunnelEntrance : public engine::Behaviour {
public:
    // Where the ball comes out; its up axis is the way out. Inactive exits still receive.
    engine::Ref<engine::GameObject> exit;
    // Tags that may enter; empty lets every traveler in.
    std::vector<std::string> ballTags;
    // Seconds to shrink; never below 0.05 where it is used.
    float shrinkDuration = 0.25f;
    // Seconds held small at the entrance; never below 0 where it is used.
    float hiddenDelay = 0.2f;
    // Seconds to grow at the exit; never below 0.05 where it is used.
    float growDuration = 0.25f;
    // Smallest size as a fraction of the ball's scale; never below 0.01 where it is used.
    float minScaleFactor = 0.1f;
    // Impulse along the exit's up axis, N s.
    float exitPushForce = 4.0f;

    // Carries the ball owning traveler, whose body rb is, to the exit; resumed once per frame.
    engine::Routine RecoveryTravel(engine::Ref<engine::Rigidbody> rb,
                                   engine::Ref<TunnelTraveler> ball);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<TunnelEntrance>& t);

private:
    std::vector<engine::RoutineHandle> journeys_;
};

}  // namespace game
