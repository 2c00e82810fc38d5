/*
 * Looks up a contact point by index.
 */
#include "engine/physics/Collision.h"

#include <cassert>

namespace engine {

ContactPoint Collision::GetContact(int index) const {
    assert(index >= 0 && index < contactCount() && "contact index out of range");
    // Still guards the vector when NDEBUG has removed the assert.
    if (index < 0 || index >= contactCount()) return {};
    return contacts[static_cast<std::size_t>(index)];
}

}  // namespace engine
