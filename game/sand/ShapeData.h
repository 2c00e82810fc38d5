#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/sand/ShapeType.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// One start shape of a level, dug on the level's first frame: its kind, its dig radius and its
// points in order.
struct ShapeData {
    ShapeType shapeType = ShapeType::None;
    // World metres.
    float radiusOfShape = 0.0f;
    // The shape's points; destroyed or empty entries are skipped.
    std::vector<engine::Ref<engine::Transform>> pointsInfo;

    static void Reflect(engine::TypeBuilder<ShapeData>& t);
};

}  // namespace game
