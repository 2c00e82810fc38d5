#pragma once

#include "engine/core/Component.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The root of one rope: a chain of chunk objects, each with a collider on the rope layer,
// linked by joints. The pointer input cuts it at the chunk a swipe hits; a rope is cut once.
class RopeCutter : public engine::Component {
public:
    // Children of a chunk (e.g. the enemy ball) are moved out before the chunk is disabled, so
    // they aren't disabled with it.
    bool keepChunkChildren = false;

    // Breaks the chain at a chunk: destroys the chunk's joints (at the end of the frame), moves
    // its children to its parent when keepChunkChildren (keeping their world placement), and
    // disables the chunk's own renderer and collider. False, doing nothing, once the rope is
    // cut or for a null chunk.
    bool CutAt(engine::Transform* hitTransform);

    static void Reflect(engine::TypeBuilder<RopeCutter>& t);

private:
    bool m_Cut = false;
};

}  // namespace game
