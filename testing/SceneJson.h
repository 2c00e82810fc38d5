#pragma once

#include <string>

namespace testkit {

// Registers the two component types that MakeSceneJson writes ("SceneJsonMover" and
// "SceneJsonLink"); safe to call more than once.
void RegisterSceneJsonTypes();

// A scene file (the text of content/scenes/NAME.json) of `objects` root objects, each with two
// components: a mover (speed, axis, tint) and a link whose "previous" field references the
// object before it by path (null on the first). Registers the types it uses.
std::string MakeSceneJson(int objects);

}  // namespace testkit
