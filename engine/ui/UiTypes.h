#pragma once

namespace engine {

// Registers the interface's component types and the .ttf font loader; once.
void RegisterUiTypes();

}  // namespace engine
