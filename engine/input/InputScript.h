#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/input/Touch.h"

namespace engine {

// A recorded or authored sequence of pointer events with the frame each happens on, read from
// JSON and checked before the first frame:
//   {"space": "screen",
//    "frames": [
//     {"frame": 10, "mouse": {"button": 0, "down": true, "x": 270, "y": 400}},
//     {"frame": 11, "mouse": {"x": 280, "y": 390}},
//     {"frame": 30, "touch": {"id": 0, "phase": "Began", "x": 1, "y": 2}},
//     {"frame": 40, "drag": {"from": [100, 200], "to": [300, 200], "frames": 20,
//                            "with": "touch", "id": 1}},
//     {"frame": 90, "drag": {"from": [-1.5, 3], "to": [0, 1.5], "frames": 30, "space": "sand"}}]}
// Frames count Time::frameCount() (the first frame is 1). "mouse" needs x and y together,
// button and down together, and at least one pair; "touch" needs phase, x and y ("id" defaults
// to 0); "drag" presses at "from" on its frame, moves in equal steps to reach "to" after
// "frames" frames and releases there one frame later ("with" defaults to "mouse", "id" to 0).
// Points are screen pixels with y up from the bottom unless a "space" says otherwise, on the
// event or for the whole script; other spaces are registered by the program (RegisterSpace)
// and turned into pixels as the events play. "screen": [width, height] says which screen the
// pixels were taken on (a recording does): on another size they are scaled to it. Unknown keys
// are errors.
class InputScript {
public:
    // Limits of what a run can play: frames that a 32-bit counter holds (over a year at 60
    // frames a second), a million entries, and files of 16 MiB. Scripts beyond them are refused
    // at load.
    static constexpr std::int64_t kMaxFrame = 2147483647;
    static constexpr std::size_t kMaxEntries = std::size_t{1} << 20;
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{16} << 20;
    // Coordinates beyond this magnitude (pixels or metres) are refused.
    static constexpr double kMaxCoordinate = 1e6;

    // One authored entry: a single event, or a drag whose events are made as its frames come.
    struct Entry {
        enum class Kind { MousePosition, MouseButton, Touch, Drag };
        std::int64_t frame = 1;  // the frame of the event, or the drag's first frame
        Kind kind = Kind::MousePosition;
        int id = 0;  // mouse button or finger id
        bool down = false;
        TouchPhase phase = TouchPhase::Began;
        bool touch = false;       // a drag made with a finger rather than the mouse
        std::uint8_t space = 0;   // index of the point's space; 0 is screen pixels
        std::uint32_t order = 0;  // position among the events as written
        Vector2 position;         // the event's point, or where a drag starts
        Vector2 to;               // where a drag ends
        std::int64_t frames = 0;  // a drag's frames from press to arrival
        // The last frame the entry acts on (a drag releases one frame after arriving).
        std::int64_t lastFrame() const { return kind == Kind::Drag ? frame + frames + 1 : frame; }
    };

    // Turns a point of a registered space into a screen pixel as it plays; false when it cannot
    // be placed now (no camera, nothing to place it on), and the event is then skipped.
    using SpaceMapper = bool (*)(Vector2 point, Vector2& pixel);
    // Makes scripts accept "space": name. Registering a name again replaces its mapper.
    static void RegisterSpace(const std::string& name, SpaceMapper mapper);
    // The pixel of a point in a space (index as in Entry::space); false when it cannot be placed.
    static bool PlacePoint(std::uint8_t space, Vector2 point, Vector2& pixel);
    // The name of a space ("screen" for 0).
    static const std::string& SpaceName(std::uint8_t space);

    // Reads and checks a script file, which must be a regular file of at most kMaxFileBytes;
    // on failure returns nothing and sets error to
    // "<file>: <JSON pointer or line and column>: <what was expected>".
    static std::optional<InputScript> Load(const std::string& path, std::string& error);
    // The same from text; fileName only names the source in errors.
    static std::optional<InputScript> Parse(const std::string& text, const std::string& fileName,
                                            std::string& error);

    // Every entry in the order it starts: by frame, then as written.
    const std::vector<Entry>& entries() const { return entries_; }
    // The last frame any entry acts on; 0 for an empty script.
    std::int64_t lastFrame() const { return lastFrame_; }
    // The most entries acting on one frame, so that a player can reserve its room once.
    std::size_t maxOverlap() const { return maxOverlap_; }
    // The screen the pixels were taken on; 0 x 0 when the script does not say.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

private:
    std::vector<Entry> entries_;
    std::int64_t lastFrame_ = 0;
    std::size_t maxOverlap_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace engine
