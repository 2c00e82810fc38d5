/*
 * Cuts a rope at one chunk by removing its joints, drawing and collision, and latches m_Cut so
 * that later hits on any chunk of the same rope return false.
 */
#include "game/input/RopeCutter.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/render/Renderer.h"

namespace game {

bool RopeCutter::CutAt(engine::Transform* hitTransform) {
    if (m_Cut || hitTransform == nullptr) return false;
    m_Cut = true;
    engine::GameObject& chunk = hitTransform->gameObject();
    for (engine::Joint* joint : chunk.GetComponents<engine::Joint>())
        engine::Destroy(joint);
    if (keepChunkChildren) {
        // Reparenting removes the child from this list, so index 0 is the next one each time; a
        // rising index would skip every second child.
        while (hitTransform->childCount() > 0)
            hitTransform->GetChild(0).SetParent(hitTransform->parent(), true);
    }
    // The chunk itself stays active: only what it draws and what it collides with go.
    if (engine::Renderer* renderer = chunk.GetComponent<engine::Renderer>())
        renderer->SetEnabled(false);
    if (engine::Collider* collider = chunk.GetComponent<engine::Collider>())
        collider->SetEnabled(false);
    return true;
}

void RopeCutter::Reflect(engine::TypeBuilder<RopeCutter>& t) {
    t.Field("keepChunkChildren", &RopeCutter::keepChunkChildren);
}

}  // namespace game
