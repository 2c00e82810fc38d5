#pragma once

namespace game {

// Registers the game's component types, start-up hooks and report fields with the engine.
// Safe to call more than once; registration happens the first time.
void RegisterGame();

}  // namespace game
