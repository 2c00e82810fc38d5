/*
 * Stores position, rotation and scale relative to the parent, derives world values through the
 * parent chain, and edits the hierarchy. World matrix and rotation are cached against
 * changeStamp_, so a write to a local value must be followed by Touch. Setters for world values
 * convert into the parent's space first. A parent owns its children's objects, so reparenting and
 * reordering take the unique_ptr out of one list, insert it in another and mark the passes dirty.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Passes.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// An axis scaled to 0 has no inverse; it yields 0 here instead of infinity or NaN, which would
// spread through later transforms.
float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}
}  // namespace

Transform::~Transform() = default;

void Transform::DetachChildrenForDestruction() {
    // Deepest first, so no child outlives the parent pointer it holds.
    while (!children_.empty())
        children_.pop_back();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    // Only this transform's own stamps are compared, so the cache relies on changeStamp_ also
    // changing when an ancestor does.
    if (worldStamp_ == changeStamp_) return world_;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    world_ = parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
    worldStamp_ = changeStamp_;
    return world_;
}

Vector3 Transform::position() const {
    // Uses the parent's matrix alone, since an object's own rotation and scale do not move its
    // origin.
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 worldPosition) {
    localPosition_ =
        parent_ != nullptr ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    Touch();
}

Quaternion Transform::rotation() const {
    if (worldRotationStamp_ == changeStamp_) return worldRotation_;
    worldRotation_ = parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
    worldRotationStamp_ = changeStamp_;
    return worldRotation_;
}

void Transform::SetRotation(Quaternion worldRotation) {
    const Quaternion q = parent_ != nullptr
                             ? Quaternion::Inverse(parent_->rotation()) * worldRotation
                             : worldRotation;
    // Normalizing stops rounding errors from building up over repeated rotations.
    localRotation_ = q.Normalized();
    Touch();
}

void Transform::SetPositionAndRotation(Vector3 worldPosition, Quaternion worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

// Multiplies scales axis by axis and ignores rotation, so under a rotated parent with uneven scale
// the result is only an approximation.
Vector3 Transform::lossyScale() const {
    if (parent_ == nullptr) return localScale_;
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    return localToWorldMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Walking down the chain keeps precision better than inverting the full matrix.
    const Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
    // Undoes the local transform in reverse order: translation, rotation, then scale. With local
    // position 1, no rotation and scale 2 on x, a parent-space x of 5 becomes (5 - 1) / 2 = 2.
    const Vector3 unrotated = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    return {SafeDivide(unrotated.x, localScale_.x), SafeDivide(unrotated.y, localScale_.y),
            SafeDivide(unrotated.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(Vector3 d) const {
    return rotation() * d;
}

Vector3 Transform::InverseTransformDirection(Vector3 d) const {
    return Quaternion::Inverse(rotation()) * d;
}

Vector3 Transform::TransformVector(Vector3 v) const {
    return localToWorldMatrix().MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    const Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformVector(v) : v;
    // No position is subtracted, because a vector has a length and direction but no place.
    const Vector3 unrotated = Quaternion::Inverse(localRotation_) * inParent;
    return {SafeDivide(unrotated.x, localScale_.x), SafeDivide(unrotated.y, localScale_.y),
            SafeDivide(unrotated.z, localScale_.z)};
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    // A local delta is turned by the world rotation but not scaled, so moving by 1 covers one
    // world unit even in a scaled object.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 eulerDegrees, bool worldSpace) {
    const Quaternion r = Quaternion::Euler(eulerDegrees);
    if (worldSpace) {
        // The new rotation goes on the left to turn about world axes; on the right, as below, it
        // turns about the object's own axes.
        SetRotation(r * rotation());
    } else {
        SetLocalRotation(localRotation_ * r);
    }
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr)
        t = t->parent_;
    return *t;
}

// A transform counts as its own child here; SetParent relies on that to refuse parenting an object
// to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

Transform& Transform::GetChild(std::size_t index) const {
    assert(index < children_.size());
    // Needs at least one child. With assertions off, an index past the end gives the last child:
    // index 7 of 3 children reads index 2.
    return children_[std::min(index, children_.size() - 1)]->transform();
}

// Searches direct children only and goes one level down per slash. If several children share the
// first name, the next is tried when the rest of the path is not found under the earlier one.
Transform* Transform::Find(const std::string& nameOrPath) const {
    const std::size_t slash = nameOrPath.find('/');
    const std::string head = nameOrPath.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name() != head) continue;
        if (slash == std::string::npos) return &child->transform();
        if (Transform* found = child->transform().Find(nameOrPath.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

std::size_t Transform::GetSiblingIndex() const {
    if (parent_ != nullptr) {
        for (std::size_t i = 0; i < parent_->children_.size(); ++i) {
            if (parent_->children_[i].get() == &gameObject()) return i;
        }
        return 0;
    }
    const Scene* scene = gameObject().scene();
    return scene != nullptr ? scene->IndexOfRoot(gameObject()) : 0;
}

// The index counts positions after the object has been taken out: moving A to 1 in A, B, C gives
// B, A, C.
void Transform::SetSiblingIndex(std::size_t index) {
    GameObject& self = gameObject();
    if (Transform* parent = parent_) {
        std::unique_ptr<GameObject> me = parent->InternalReleaseChild(self);
        parent->InternalAdoptChild(std::move(me), index);
    } else if (Scene* scene = self.scene()) {
        std::unique_ptr<GameObject> me = scene->ReleaseRoot(self);
        scene->AdoptRoot(std::move(me), index);
    }
    Passes::MarkDirty();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(SIZE_MAX);
}

void Transform::DetachChildren() {
    // Ends because each SetParent removes the child from children_; taking the last one avoids
    // shifting the others.
    while (!children_.empty())
        children_.back()->transform().SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    GameObject& self = gameObject();
    // A transform cannot move under itself or one of its own descendants.
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        assert(false && "SetParent would make a cycle");
        return;
    }
    // World values must be read before the move, while parent_ still leads to the old chain.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    if (laidOut_) ++layoutStamp_;

    // Keeps the object alive between the two lists; while it is held here, neither the old nor the
    // new owner has it.
    std::unique_ptr<GameObject> owned;
    if (parent_ != nullptr) {
        owned = parent_->InternalReleaseChild(self);
    } else if (Scene* scene = self.scene()) {
        owned = scene->ReleaseRoot(self);
    }
    assert(owned != nullptr);
    // With assertions off, an object that neither its parent nor its scene holds is left where it
    // was in the hierarchy.
    if (owned == nullptr) return;

    if (newParent != nullptr) {
        newParent->InternalAdoptChild(std::move(owned), SIZE_MAX);
    } else {
        // Releasing does not clear the scene, so this is still the former parent's scene, and the
        // object becomes its last root.
        Scene* scene = self.scene();
        assert(scene != nullptr);
        scene->AdoptRoot(std::move(owned));
        parent_ = nullptr;
        Touch();
        ++hierarchyStamp_;
    }

    // Without this the local values are kept, and the object shifts along with its new parent's
    // space.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = parent_ != nullptr ? parent_->lossyScale() : Vector3::One();
        // Scale is divided by that of the new parent: a world scale of 6 under a parent scaled by
        // 2 becomes 3.
        localScale_ = {SafeDivide(worldScale.x, parentScale.x),
                       SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)};
    }
    // localScale_ was written directly above, so the cached matrices must be invalidated once
    // more.
    Touch();
    Passes::MarkDirty();
    // Runs last, when parent and scene are both settled, because either can change whether the
    // object is active.
    self.RefreshActivation();
}

void Transform::InternalAdoptChild(std::unique_ptr<GameObject> child, std::size_t index) {
    // The raw pointer stays valid after the unique_ptr moves into children_, as the object itself
    // does not move.
    GameObject* raw = child.get();
    raw->transform().parent_ = this;
    raw->transform().Touch();
    ++hierarchyStamp_;
    if (laidOut_ || raw->transform().laidOut_) ++layoutStamp_;
    // A subtree follows its new parent into the parent's scene.
    std::vector<GameObject*> stack{raw};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->InternalSetScene(gameObject().scene());
        for (const auto& c : g->transform().children_)
            stack.push_back(c.get());
    }
    // SIZE_MAX from SetParent and SetAsLastSibling is clamped to the end of the list.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    Passes::MarkDirty();
}

// Hands ownership to the caller, who must store the object or it is destroyed. For an object that
// is not a direct child it returns null and changes nothing.
std::unique_ptr<GameObject> Transform::InternalReleaseChild(GameObject& child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == &child) {
            std::unique_ptr<GameObject> out = std::move(*it);
            // The slot is already empty after the move, so erasing it destroys no object.
            children_.erase(it);
            out->transform().parent_ = nullptr;
            out->transform().Touch();
            ++hierarchyStamp_;
            if (laidOut_ || out->transform().laidOut_) ++layoutStamp_;
            Passes::MarkDirty();
            return out;
        }
    }
    return nullptr;
}

}  // namespace engine
