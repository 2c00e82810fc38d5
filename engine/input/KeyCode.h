#pragma once

namespace engine {

// Keyboard keys the engine reports. Escape is also what a phone's back button arrives as.
enum class KeyCode { Escape, Count };

}  // namespace engine
