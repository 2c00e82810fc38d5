#include "game/presentation/ExpressionController.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void ExpressionController::Refresh() {}

void ExpressionController::Reflect(engine::TypeBuilder<ExpressionController>& t) {
    t.Field("eatDuration", &ExpressionController::eatDuration);
}

}  // namespace game
