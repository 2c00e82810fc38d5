/*
 * Resets Input on construction and at shutdown, and runs its frame step on polling.
 */
#include "engine/input/InputModule.h"

#include "engine/input/Input.h"

namespace engine {

InputModule::InputModule() {
    Input::Reset();
}

void InputModule::PollEvents() {
    Input::ProcessFrame();
}

void InputModule::Shutdown() {
    Input::Reset();
}

}  // namespace engine
