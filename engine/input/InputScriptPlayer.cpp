#include "engine/input/InputScriptPlayer.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

void InputScriptPlayer::PollEvents() {
    const auto& events = script_.events();
    while (next_ < events.size() && events[next_].frame <= Time::frameCount()) {
        const InputScript::Event& e = events[next_++];
        switch (e.kind) {
            case InputScript::Event::Kind::MousePosition:
                Input::InjectMousePosition(e.position);
                break;
            case InputScript::Event::Kind::MouseButton:
                Input::InjectMouseButton(e.id, e.down);
                break;
            case InputScript::Event::Kind::Touch:
                Input::InjectTouch(e.id, e.phase, e.position);
                break;
        }
    }
}

}  // namespace engine
