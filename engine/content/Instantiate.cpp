/*
 * Copies an object tree in two passes, then moves the copy to where it is wanted. CloneObject
 * walks the original recursively, building objects, transforms and default-made components and
 * noting each pair in a CloneMap; CloneTree then copies the registered fields through that map, so
 * references inside the tree land in the copy. Place does this in the asset scene, sets the final
 * local transform while the copy is still a root there, and only then attaches it, since attaching
 * can run hooks. The Instantiate overloads differ in the Placement and arguments they hand to
 * Place.
 */
#include "engine/content/Instantiate.h"

#include <cassert>
#include <cstdio>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

// A component and its copy whose fields are still to be filled in; type is the registry entry that
// made the copy and later copies the fields.
struct ComponentPair {
    const Component* original;
    Component* copy;
    const TypeInfo* type;
};

GameObject* CloneObject(const GameObject& src, Scene& scene, Transform* parent, CloneMap& map,
                        std::vector<ComponentPair>& pairs) {
    GameObject* copy = GameObject::CreateIn(scene, src.name());
    if (parent != nullptr) copy->transform().SetParent(parent, false);
    copy->SetTag(src.tag());
    copy->SetLayer(src.layer());
    copy->SetActive(src.activeSelf());
    const Transform& from = src.transform();
    Transform& to = copy->transform();
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    // Both the object and its transform are entered, because a Ref can target either.
    map[&src] = copy;
    map[&from] = &to;
    for (const auto& c : src.components()) {
        // The new object already has its transform, which was set above.
        if (c.get() == &from) continue;
        const Component& original = *c;
        // typeid on a reference gives the component's dynamic type, so the lookup finds the
        // concrete class rather than Component.
        const TypeInfo* type = TypeRegistry::FindByType(typeid(original));
        std::unique_ptr<Object> made = type != nullptr ? type->Create() : nullptr;
        if (made == nullptr) {
            std::fprintf(stderr,
                         "Instantiate: %s on \"%s\" is not a registered component type; "
                         "not copied\n",
                         TypeNameOf(typeid(original)).c_str(), src.name().c_str());
            assert(false && "only registered component types can be copied");
            // With asserts off the component is skipped and gets no map entry, so a Ref to it from
            // within the tree goes on pointing at the original.
            continue;
        }
        Component* madeComponent =
            copy->AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) {
            static_cast<Behaviour*>(madeComponent)->SetEnabled(b->enabled());
        }
        map[c.get()] = madeComponent;
        pairs.push_back({c.get(), madeComponent, type});
    }
    for (std::size_t i = 0; i < from.childCount(); ++i) {
        CloneObject(from.GetChild(i).gameObject(), scene, &to, map, pairs);
    }
    return copy;
}

// KeepWorld keeps the world position and rotation but takes the local scale as it is;
// KeepWorldWithScale also preserves the world scale. Given takes the caller's position and
// rotation with the original's local scale.
enum class Placement { KeepWorld, KeepLocal, KeepWorldWithScale, Given };

float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

// Copies original, places it and brings it to life where it lands. Returns the copy and, when
// asked, the copy of one of its components.
GameObject* Place(const GameObject& original, Placement placement, Transform* parent,
                  Vector3 position, Quaternion rotation, const Component* wanted,
                  Component** wantedCopy) {
    CloneMap map;
    Scene& assets = SceneManager::assetScene();
    GameObject* copy = CloneTree(original, assets, map);
    const Transform& o = original.transform();
    Transform& t = copy->transform();

    Vector3 worldPos = o.position();
    Quaternion worldRot = o.rotation();
    Vector3 scale = o.localScale();
    switch (placement) {
        // From here worldPos and worldRot hold local values, which the first branch below writes
        // without converting them.
        case Placement::KeepLocal:
            worldPos = o.localPosition();
            worldRot = o.localRotation();
            break;
        case Placement::KeepWorldWithScale:
            scale = o.lossyScale();
            if (parent != nullptr) {
                // Divides out the new parent's scale: an original of world scale 6 under a parent
                // of scale 2 gets a local 3. An axis on which the parent's scale is 0 gets 0.
                const Vector3 ps = parent->lossyScale();
                scale = {SafeDivide(scale.x, ps.x), SafeDivide(scale.y, ps.y),
                         SafeDivide(scale.z, ps.z)};
            }
            break;
        case Placement::Given:
            worldPos = position;
            worldRot = rotation;
            break;
        case Placement::KeepWorld:
            break;
    }
    if (placement == Placement::KeepLocal || parent == nullptr) {
        t.SetLocalPosition(worldPos);
        t.SetLocalRotation(worldRot);
    } else {
        // Parent-relative values are written before the copy has that parent, because SetParent
        // below is told not to preserve the world placement. With an unrotated, unscaled parent at
        // x = 10, a world x of 12 becomes a local 2.
        t.SetLocalPosition(parent->InverseTransformPoint(worldPos));
        t.SetLocalRotation(Quaternion::Inverse(parent->rotation()) * worldRot);
    }
    t.SetLocalScale(scale);

    // Both results are held in Refs and read back only after activation, because Awake and
    // OnEnable can run in between.
    Ref<Component> result;
    if (wanted != nullptr) {
        const auto it = map.find(wanted);
        if (it != map.end()) result = static_cast<Component*>(it->second);
    }
    Ref<GameObject> self(copy);
    if (parent != nullptr) {
        // SetParent refreshes activation, which runs Awake and OnEnable when the parent is live.
        t.SetParent(parent, false);
    } else {
        // Ownership passes from the asset scene to the active one before activation is refreshed,
        // so the hooks find the copy already in its final scene.
        std::unique_ptr<GameObject> owned = assets.ReleaseRoot(*copy);
        SceneManager::GetActiveScene().AdoptRoot(std::move(owned));
        copy->RefreshActivation();
    }
    if (wantedCopy != nullptr) *wantedCopy = result.get();
    return self.get();
}

}  // namespace

GameObject* CloneTree(const GameObject& original, Scene& scene, CloneMap& map) {
    assert(!scene.live() && "copies are built where no hook runs");
    std::vector<ComponentPair> pairs;
    GameObject* copy = CloneObject(original, scene, nullptr, map, pairs);
    // Fields last, so that references into the copied tree find their copies in the map.
    for (const ComponentPair& p : pairs) {
        // InstanceOf takes a non-const component, hence the cast; the original serves only as the
        // source of CopyFields.
        void* from = p.type->InstanceOf(const_cast<Component&>(*p.original));
        void* to = p.type->InstanceOf(*p.copy);
        p.type->CopyFields(from, to, map);
    }
    return copy;
}

GameObject* Instantiate(const GameObject& original) {
    return Place(original, Placement::KeepWorld, nullptr, {}, {}, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return Place(original,
                 worldPositionStays ? Placement::KeepWorldWithScale : Placement::KeepLocal, parent,
                 {}, {}, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return Place(original, Placement::Given, parent, position, rotation, nullptr, nullptr);
}

// Clones the component's whole object tree and looks the component up in the clone map. The result
// is null when its type is not registered, as it then has no copy.
Component* InstantiateComponent(const Component& original) {
    Component* out = nullptr;
    Place(original.gameObject(), Placement::KeepWorld, nullptr, {}, {}, &original, &out);
    return out;
}

Component* InstantiateComponent(const Component& original, Transform* parent,
                                bool worldPositionStays) {
    Component* out = nullptr;
    Place(original.gameObject(),
          worldPositionStays ? Placement::KeepWorldWithScale : Placement::KeepLocal, parent, {}, {},
          &original, &out);
    return out;
}

Component* InstantiateComponent(const Component& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    Component* out = nullptr;
    Place(original.gameObject(), Placement::Given, parent, position, rotation, &original, &out);
    return out;
}

}  // namespace engine
