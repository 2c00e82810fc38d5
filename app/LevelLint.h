#pragma once

#include <string>
#include <vector>

#include "engine/content/ContentError.h"

namespace app {

// What `burrow check` finds wrong in level templates (templates whose root has a Level) beyond
// what loading refuses, each at the file and JSON pointer of the object or field concerned:
//   - a rigid body off the play depth (z 2 from the level's root), or a moving body whose
//     constraints let it leave it (position z, rotation x and y must be frozen);
//   - a start hole (a start shape, or the hole under a listed ball or enemy) that reaches a
//     hazard;
//   - a level template that no LevelController of a scene lists;
//   - a player ball or enemy under the sand that no start hole uncovers.
// Templates that do not load are skipped: loading reports them.
std::vector<engine::ContentError> LintLevels(const std::string& root);

}  // namespace app
