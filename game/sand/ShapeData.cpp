/*
 * Binds a start shape's kind, dig radius and points to field names for the type registry.
 */
#include "game/sand/ShapeData.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void ShapeData::Reflect(engine::TypeBuilder<ShapeData>& t) {
    t.Field("shapeType", &ShapeData::shapeType)
        .Field("radiusOfShape", &ShapeData::radiusOfShape)
        .Field("pointsInfo", &ShapeData::pointsInfo);
}

}  // namespace game
