#include "engine/core/ComponentSnapshot.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {

// One list per nesting level in use; lists stay for the next message of their level.
std::vector<std::unique_ptr<std::vector<Ref<Component>>>>& Pool() {
    static std::vector<std::unique_ptr<std::vector<Ref<Component>>>> pool;
    return pool;
}
std::size_t g_depth = 0;

}  // namespace

ComponentSnapshot::ComponentSnapshot(const GameObject& object) {
    auto& pool = Pool();
    if (g_depth == pool.size()) pool.push_back(std::make_unique<std::vector<Ref<Component>>>());
    list_ = pool[g_depth++].get();
    list_->clear();
    for (const auto& c : object.components())
        list_->emplace_back(c.get());
}

ComponentSnapshot::~ComponentSnapshot() {
    list_->clear();
    --g_depth;
}

}  // namespace engine
