#pragma once

#include <string>

namespace app {

// Writes the run's report: the active scene, the frame count, the exit code, every stored
// preference and the fields the game registered. False with a message when it cannot be written.
bool WriteReport(const std::string& path, int exitCode, std::string& error);

}  // namespace app
