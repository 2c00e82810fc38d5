/*
 * Sets the engine's frame rate from a reflected field at start, through a static method that works
 * without a component.
 */
#include "game/session/TargetFPS.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Mathf.h"

namespace game {

void TargetFPS::ApplyFrameRate(int framesPerSecond) {
    // With vertical sync on, the display would pace the frames instead of the target rate.
    engine::Application::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(
        engine::Mathf::Clamp(framesPerSecond, kMinFrameRate, kMaxFrameRate));
}

void TargetFPS::UpdateSettings() {
    // Without this test the clamp would turn a field of 0 into 15 instead of 60.
    ApplyFrameRate(m_TargetFPS > 0 ? m_TargetFPS : kDefaultFrameRate);
}

void TargetFPS::Start() {
    UpdateSettings();
}

void TargetFPS::Reflect(engine::TypeBuilder<TargetFPS>& t) {
    t.Field("m_TargetFPS", &TargetFPS::m_TargetFPS);
}

}  // namespace game
