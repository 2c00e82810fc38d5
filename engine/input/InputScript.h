#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/input/Touch.h"

namespace engine {

// A recorded or authored sequence of pointer events with the frame each happens on, read from
// JSON and checked before the first frame:
//   {"frames": [
//     {"frame": 10, "mouse": {"button": 0, "down": true, "x": 270, "y": 400}},
//     {"frame": 11, "mouse": {"x": 280, "y": 390}},
//     {"frame": 30, "touch": {"id": 0, "phase": "Began", "x": 1, "y": 2}},
//     {"frame": 40, "drag": {"from": [100, 200], "to": [300, 200], "frames": 20,
//                            "with": "touch", "id": 1}}]}
// Frames count Time::frameCount() (the first frame is 1); pixels have y up from the bottom.
// "mouse" needs x and y together, button and down together, and at least one pair; "touch"
// needs phase, x and y ("id" defaults to 0); "drag" presses at "from" on its frame, moves in
// equal steps to reach "to" after "frames" frames and releases there one frame later ("with"
// defaults to "mouse", "id" to 0). Unknown keys are errors.
class InputScript {
public:
    struct Event {
        enum class Kind { MousePosition, MouseButton, Touch };
        std::int64_t frame = 1;
        Kind kind = Kind::MousePosition;
        int id = 0;  // mouse button or finger id
        bool down = false;
        TouchPhase phase = TouchPhase::Began;
        Vector2 position;
    };

    // Reads and checks a script file; on failure returns nothing and sets error to
    // "<file>: <JSON pointer or line and column>: <what was expected>".
    static std::optional<InputScript> Load(const std::string& path, std::string& error);
    // The same from text; fileName only names the source in errors.
    static std::optional<InputScript> Parse(const std::string& text, const std::string& fileName,
                                            std::string& error);

    // Every event in the order it plays: by frame, then as written.
    const std::vector<Event>& events() const { return events_; }
    // The frame of the last event; 0 for an empty script.
    std::int64_t lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

private:
    std::vector<Event> events_;
};

}  // namespace engine
