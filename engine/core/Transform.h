#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

// Placement of an object in its parent's space, and the owner of its children. World values
// are derived from the chain of parents, and kept until any transform changes.
class Transform final : public Component {
public:
    Transform() = default;
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.Normalized();
        Touch();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        if (laidOut_ && !(s == localScale_)) ++layoutStamp_;
        localScale_ = s;
        Touch();
    }
    // Local rotation as Euler angles in degrees (z, then x, then y).
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vector3 position() const;
    void SetPosition(Vector3 worldPosition);
    Quaternion rotation() const;
    void SetRotation(Quaternion worldRotation);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // World scale as the product of local scales; exact without skew.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 worldPosition, Quaternion worldRotation);

    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 forward() const { return rotation() * Vector3::Forward(); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

    // Local point to world point (with position, rotation and scale).
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    // Local direction to world direction (rotation only).
    Vector3 TransformDirection(Vector3 localDirection) const;
    Vector3 InverseTransformDirection(Vector3 worldDirection) const;
    // Local vector to world vector (rotation and scale, no position).
    Vector3 TransformVector(Vector3 localVector) const;
    Vector3 InverseTransformVector(Vector3 worldVector) const;

    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool worldSpace = false);
    // Turns forward towards a world point, keeping up as near to worldUp as possible.
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());

    Transform* parent() const { return parent_; }
    Transform& root();
    // Moves this object under parent (null: to the root of its scene). With worldPositionStays
    // the world placement is kept, otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& ancestor) const;

    std::size_t childCount() const { return children_.size(); }
    Transform& GetChild(std::size_t index) const;
    // The first direct child with this name, or a descendant by "a/b/c"; null when none.
    Transform* Find(const std::string& nameOrPath) const;
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // Grows with every change of any transform's local values or parent: a reader that sees the
    // value it saw last knows that no world pose, scale or parent chain has changed since.
    static std::uint64_t changeStamp() { return changeStamp_; }
    // Grows with every change of any transform's parent (a move in the hierarchy, an object made
    // under a parent or taken from one): a reader that sees the value it saw last knows that
    // every parent chain is as it was.
    static std::uint64_t hierarchyStamp() { return hierarchyStamp_; }
    // Whether this transform's world pose, scale or parent chain may have changed since
    // changeStamp() was `stamp`: true when it or one of its parents was changed after that.
    bool ChangedSince(std::uint64_t stamp) const {
        for (const Transform* t = this; t != nullptr; t = t->parent_) {
            if (t->ownStamp_ > stamp) return true;
        }
        return false;
    }

    // Grows with every change an interface layout reads: the local scale, children, parent or
    // activation of a transform the layout has marked (MarkLaidOut), and whatever the layout's own
    // types report through InvalidateLayout. A layout that sees the value it saw last may keep
    // its results. Poses of unmarked transforms (bodies, effects) leave it alone.
    static std::uint64_t layoutStamp() { return layoutStamp_; }
    static void InvalidateLayout() { ++layoutStamp_; }
    // Called by a layout on every object it reads (including an inactive one it skips).
    void MarkLaidOut() const { laidOut_ = true; }
    bool laidOut() const { return laidOut_; }

    // Engine internals: ownership of child objects.
    void InternalAdoptChild(std::unique_ptr<GameObject> child, std::size_t index);
    std::unique_ptr<GameObject> InternalReleaseChild(GameObject& child);
    void DetachChildrenForDestruction();

private:
    // A change of this transform's own values or parent.
    void Touch() { ownStamp_ = ++changeStamp_; }

    Vector3 localPosition_;
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    // World matrix and rotation as last derived, and the change stamp they were derived at.
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable std::uint64_t worldStamp_ = ~std::uint64_t{0};
    mutable std::uint64_t worldRotationStamp_ = ~std::uint64_t{0};
    mutable bool laidOut_ = false;
    // changeStamp_ right after this transform's last own change.
    std::uint64_t ownStamp_ = 0;
    static inline std::uint64_t changeStamp_ = 0;
    static inline std::uint64_t hierarchyStamp_ = 0;
    static inline std::uint64_t layoutStamp_ = 0;
};

}  // namespace engine
