#include "engine/core/GameObject.h"

#include <cassert>
#include <vector>

#include "engine/core/Passes.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

// RefreshActivation's lists of handles. Each call puts its components and children on top and
// takes them off before it returns; the calls its hooks and children make, nested inside it, do
// the same above them. Once these have grown, an activation change allocates nothing. Never
// destroyed: objects may still change parent while other statics go at exit.
struct ActivationLists {
    std::vector<Ref<Component>> components;
    std::vector<Ref<GameObject>> children;
};

ActivationLists& Lists() {
    static ActivationLists* lists = new ActivationLists();
    return *lists;
}

}  // namespace

GameObject::GameObject(Key, std::string name) {
    name_ = std::move(name);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    Lifecycle::Attach(*t, *this);
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children go first (the transform owns them), then the other components, the transform last.
    transform_->DetachChildrenForDestruction();
    while (components_.size() > 1)
        components_.pop_back();
    components_.clear();
    Passes::MarkDirty();
}

GameObject* GameObject::CreateIn(Scene& scene, const std::string& name) {
    auto go = std::make_unique<GameObject>(Key{}, name);
    GameObject* raw = go.get();
    raw->scene_ = &scene;
    scene.AdoptRoot(std::move(go));
    raw->RefreshActivation();
    return raw;
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    GameObject* go = CreateIn(parent != nullptr && parent->gameObject().scene() != nullptr
                                  ? *parent->gameObject().scene()
                                  : SceneManager::GetActiveScene(),
                              name);
    if (parent != nullptr) go->transform().SetParent(parent, false);
    return go;
}

std::size_t GameObject::childCount() const {
    return transform_->childCount();
}

GameObject& GameObject::child(std::size_t index) const {
    return transform_->GetChild(index).gameObject();
}

GameObject* GameObject::parentObject() const {
    Transform* p = transform_->parent();
    return p != nullptr ? &p->gameObject() : nullptr;
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    if (layer < 0 || layer >= 32) return;
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActivation();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    assert(component != nullptr);
    if (component == nullptr) return nullptr;
    Component* raw = component.get();
    Lifecycle::Attach(*raw, *this);
    // The component is whole here: its class is read now, before any hook can run.
    raw->typeSerial();
    components_.push_back(std::move(component));
    Passes::MarkDirty();
    if (activeInHierarchy_) Lifecycle::Activate(*raw);
    return raw;
}

std::unique_ptr<Component> GameObject::InternalRemoveComponent(Component* component) {
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (it->get() == component) {
            std::unique_ptr<Component> out = std::move(*it);
            components_.erase(it);
            Passes::MarkDirty();
            return out;
        }
    }
    return nullptr;
}

void GameObject::RefreshActivation() {
    const Transform* parent = transform_->parent();
    const bool parentActive = parent != nullptr ? parent->gameObject().activeInHierarchy_
                                                : (scene_ != nullptr && scene_->live());
    const bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) {
        // Nothing changes below an object whose own state stays, except for newly adopted
        // subtrees, which refresh themselves.
        return;
    }
    activeInHierarchy_ = now;
    // A layout skips inactive objects: one that wakes up must be laid out.
    if (now && transform_->laidOut()) Transform::InvalidateLayout();
    // Hooks may destroy or re-parent things: walk by liveness-checked handles, by index (nested
    // calls grow the lists).
    std::vector<Ref<Component>>& comps = Lists().components;
    const std::size_t compsBase = comps.size();
    for (const auto& c : components_)
        comps.emplace_back(c.get());
    const std::size_t compsEnd = comps.size();
    if (!now) RoutineScheduler::StopOnObject(*this);
    for (std::size_t i = compsBase; i < compsEnd; ++i) {
        Component* p = comps[i].get();
        if (p == nullptr) continue;
        if (!now) {
            Lifecycle::Deactivate(*p);
        } else if (activeInHierarchy_) {
            Lifecycle::Activate(*p);
        }
    }
    comps.resize(compsBase);
    std::vector<Ref<GameObject>>& kids = Lists().children;
    const std::size_t kidsBase = kids.size();
    for (std::size_t i = 0; i < transform_->childCount(); ++i)
        kids.emplace_back(&transform_->GetChild(i).gameObject());
    const std::size_t kidsEnd = kids.size();
    for (std::size_t i = kidsBase; i < kidsEnd; ++i) {
        if (GameObject* g = kids[i].get(); g != nullptr && g->transform().parent() == transform_) {
            g->RefreshActivation();
        }
    }
    kids.resize(kidsBase);
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    const std::size_t slash = nameOrPath.find('/');
    for (Scene* scene : SceneManager::loadedScenes()) {
        for (const auto& root : scene->roots()) {
            if (slash != std::string::npos) {
                if (root->name() != nameOrPath.substr(0, slash)) continue;
                Transform* t = root->transform().Find(nameOrPath.substr(slash + 1));
                if (t != nullptr && t->gameObject().activeInHierarchy()) return &t->gameObject();
                continue;
            }
            // Depth-first over the whole tree, active objects only.
            std::vector<GameObject*> stack{root.get()};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                if (!g->activeInHierarchy()) continue;
                if (g->name() == nameOrPath) return g;
                for (std::size_t i = g->transform().childCount(); i-- > 0;) {
                    stack.push_back(&g->transform().GetChild(i).gameObject());
                }
            }
        }
    }
    return nullptr;
}

void Lifecycle::Activate(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (!c.enableCalled_ && c.enabledForHooks() && c.gameObject().activeInHierarchy() &&
        !c.destroying_) {
        c.enableCalled_ = true;
        if (!c.started_) Passes::QueueStart(c);
        c.OnEnable();
    }
}

void Lifecycle::Deactivate(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

void Lifecycle::RunOnDestroy(Component& c) {
    Deactivate(c);
    if (c.awoken_) {
        c.awoken_ = false;
        c.OnDestroy();
    }
}

}  // namespace engine
