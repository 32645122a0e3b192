#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy.
//
// The local pose (localPosition, localRotation, localScale) is stored; world values are derived
// from the parents' local poses and cached: any change of a local pose or of a parent marks the
// transform and its subtree stale, and the next read recomputes down from the nearest current
// ancestor, so reads are always current. Positions in metres
// (scene units), angles in degrees, left-handed, y up. Children keep their sibling order.
// Main thread only.

#include <string_view>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Space.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class Transform : public Component {
 public:
  Transform() = default;
  // Copies the local pose only; the copy has no parent and no children.
  Transform(const Transform& other)
      : Component(other),
        localPosition_(other.localPosition_),
        localRotation_(other.localRotation_),
        localScale_(other.localScale_) {}
  ~Transform() override = default;

  // ---- local pose (relative to the parent) ----
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 value) {
    if (Same(localPosition_, value)) return;
    localPosition_ = value;
    MarkWorldStale();
  }
  Quaternion localRotation() const { return localRotation_; }
  // The rotation is stored normalised.
  void SetLocalRotation(Quaternion value);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 value) {
    if (Same(localScale_, value)) return;
    localScale_ = value;
    MarkWorldStale();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
  // Sets local position and rotation together.
  void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

  // ---- world pose ----
  Vector3 position() const;
  void SetPosition(Vector3 value);
  Quaternion rotation() const;
  void SetRotation(Quaternion value);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  // The world scale as far as a vector can say it: the diagonal of the world matrix with the
  // world rotation taken out. Exact unless a non-uniformly scaled parent has a rotated child.
  Vector3 lossyScale() const;

  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  Vector3 forward() const { return rotation() * Vector3::forward; }
  // Turns the transform so that forward points along value (zero keeps the rotation as
  // LookRotation does).
  void SetForward(Vector3 value);

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  // ---- space conversions ----
  Vector3 TransformPoint(Vector3 point) const;          // local point -> world (full matrix)
  Vector3 TransformDirection(Vector3 direction) const;  // rotation only, length kept
  Vector3 TransformVector(Vector3 vector) const;        // rotation and scale, no translation
  Vector3 InverseTransformPoint(Vector3 point) const;
  Vector3 InverseTransformDirection(Vector3 direction) const;
  Vector3 InverseTransformVector(Vector3 vector) const;

  // ---- movement ----
  // Moves by translation, read in this transform's axes (Self) or in world axes (World).
  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  // Rotates by Euler angles in degrees (z, then x, then y) about local (Self) or world axes.
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float angleDegrees, Space relativeTo = Space::Self);
  // Rotates about a world axis through a world point.
  void RotateAround(Vector3 point, Vector3 axis, float angleDegrees);
  // Turns forward towards the world point, keeping up towards worldUp.
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
  void LookAt(const Ref<Transform>& target, Vector3 worldUp = Vector3::up);

  // ---- hierarchy ----
  Ref<Transform> parent() const;
  // Attaches to parent (missing: the scene root) as its last child. With worldPositionStays the
  // world position, rotation and (as far as possible) scale are kept and the local pose is
  // recomputed; without it the local pose is kept. Parenting to itself or to one of its own
  // descendants is refused with an error and changes nothing.
  void SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);
  Ref<Transform> root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  // The child at index in sibling order; an index out of range throws std::out_of_range.
  Ref<Transform> GetChild(int index) const;
  // The descendant reached by a path of child names separated by '/' ("Arm/Hand"); the first
  // child that matches each step is taken; inactive children are included. Missing when none.
  Ref<Transform> Find(std::string_view path) const;
  bool IsChildOf(const Ref<Transform>& ancestor) const;  // true for itself too
  // Moves every child to the scene root, keeping their world poses.
  void DetachChildren();

  // Index among the parent's children (or among the scene's roots).
  int GetSiblingIndex() const;
  // Moves to index among its siblings (clamped to the valid range).
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Plain pointers to the children in sibling order (internal walks; main thread).
  const std::vector<Transform*>& childPointers() const { return children_; }
  Transform* parentPointer() const { return parent_; }

  std::shared_ptr<Component> Clone() const override;

 private:
  friend class internal::ObjectAccess;
  // Exactly the same values (a pose set again unchanged is no change: cameras need not draw).
  static bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  // Rotation and scale part of the world matrix (translation zero).
  Matrix4x4 WorldRotationScale() const;
  // Marks this transform's cached world pose and its whole subtree stale, and moves the scene
  // revision (SceneRevision.h). Invariant: a stale
  // transform has only stale descendants (a world pose is refreshed only after its parent's), so
  // the walk stops at a transform that is stale already.
  void MarkWorldStale();
  // Recomputes the cached world matrix and rotation when stale, parents first.
  void RefreshWorld() const;

  Vector3 localPosition_ = Vector3::zero;
  Quaternion localRotation_ = Quaternion::identity;
  Vector3 localScale_ = Vector3::one;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  // World pose cache: parent world * TRS(local), and parent world rotation * local rotation.
  mutable Matrix4x4 worldMatrix_ = Matrix4x4::identity;
  mutable Quaternion worldRotation_ = Quaternion::identity;
  mutable bool worldStale_ = true;
};

}  // namespace engine
