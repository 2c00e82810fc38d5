#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// The components of an object as they are when it is made, held by references that notice a
// component destroyed meanwhile: what a message to every component walks, so that a receiver
// may add or destroy components on the way. The lists are kept from message to message (one per
// level of nesting, for a message sent from inside another), so sending allocates only while
// they grow. Main thread only.
class ComponentSnapshot {
public:
    explicit ComponentSnapshot(const GameObject& object);
    ~ComponentSnapshot();
    ComponentSnapshot(const ComponentSnapshot&) = delete;
    ComponentSnapshot& operator=(const ComponentSnapshot&) = delete;

    std::vector<Ref<Component>>::const_iterator begin() const { return list_->begin(); }
    std::vector<Ref<Component>>::const_iterator end() const { return list_->end(); }

private:
    std::vector<Ref<Component>>* list_;
};

}  // namespace engine
