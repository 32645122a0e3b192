/*
 * Stores position, rotation and scale relative to the parent and derives world values from them.
 * Setters that take world values convert them through the parent into local ones, then mark the
 * cached world matrix and rotation stale here and below; the next reader rebuilds them through
 * RefreshWorld. Parent and sibling changes go through ObjectAccess::SetParentLink, which handles
 * root objects as well as children.
 */
#include "platform/engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/ObjectAccess.h"
#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/World.h"
#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

Vector3 Diagonal(const Matrix4x4& m) { return {m.m00, m.m11, m.m22}; }

Matrix4x4 WithoutTranslation(Matrix4x4 m) {
  m.m03 = 0.0f;
  m.m13 = 0.0f;
  m.m23 = 0.0f;
  return m;
}

// The scale that, after rotation r, best reproduces the rotation-and-scale matrix rs: the
// diagonal of r⁻¹ · rs. Exact for any T·R·S chain without skew.
Vector3 ScaleAfterRotation(Quaternion r, const Matrix4x4& rs) {
  // The transpose of a rotation matrix is its inverse. With r a quarter turn about z and rs that
  // turn times scale (2, 3, 1), the product is the plain scale matrix and its diagonal (2, 3, 1).
  return Diagonal(Matrix4x4::Rotate(r).transpose() * rs);
}

}  // namespace

void Transform::SetLocalRotation(Quaternion value) {
  const Quaternion normalised = Quaternion::Normalize(value);
  const Quaternion& held = localRotation_;
  // An exact comparison, so assigning the same rotation again neither invalidates the subtree nor
  // moves the scene revision. The opposite-signed quaternion counts as a change although it turns
  // the same way.
  if (held.x == normalised.x && held.y == normalised.y && held.z == normalised.z && held.w == normalised.w) return;
  localRotation_ = normalised;
  MarkWorldStale();
}

void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
  if (!Same(localPosition_, position)) {
    localPosition_ = position;
    MarkWorldStale();
  }
  SetLocalRotation(rotation);
}

// Any code that changes a local value must call this afterwards, or readers keep getting the old
// world matrix. The revision is bumped before the early return, so a change to an already stale
// transform still makes cameras redraw.
void Transform::MarkWorldStale() {
  SceneRevision::Bump();
  // Stopping here relies on a rule: below a stale transform everything is stale already.
  // RefreshWorld keeps it by refreshing the parent before it clears its own flag.
  if (worldStale_) return;
  worldStale_ = true;
  for (Transform* child : children_) child->MarkWorldStale();
}

void Transform::RefreshWorld() const {
  if (!worldStale_) return;
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_ != nullptr) {
    parent_->RefreshWorld();
    // Parent on the left: a point is first placed by the local matrix, then by the parent's. The
    // parent's fields can be read directly because it was refreshed just above.
    worldMatrix_ = parent_->worldMatrix_ * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
  } else {
    worldMatrix_ = local;
    worldRotation_ = localRotation_;
  }
  worldStale_ = false;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  RefreshWorld();
  return worldMatrix_;
}

// The inverse is not cached, so each call computes it anew; keep the result when converting many
// points.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Matrix4x4 Transform::WorldRotationScale() const { return WithoutTranslation(localToWorldMatrix()); }

// Needs the parent's matrix alone, so this transform's own cache may stay stale. With a parent at
// x = 10 scaled by 2 and a local x of 1, the result is 10 + 2 * 1 = 12; SetPosition runs the same
// sum backwards.
Vector3 Transform::position() const {
  return parent_ != nullptr ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_)
                            : localPosition_;
}

void Transform::SetPosition(Vector3 value) {
  const Vector3 local = parent_ != nullptr ? parent_->worldToLocalMatrix().MultiplyPoint3x4(value) : value;
  if (Same(localPosition_, local)) return;
  localPosition_ = local;
  MarkWorldStale();
}

Quaternion Transform::rotation() const {
  RefreshWorld();
  return worldRotation_;
}

void Transform::SetRotation(Quaternion value) {
  // World rotation is parent * local, so local is the parent's inverse times the wanted value, in
  // that order.
  SetLocalRotation(parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * value : value);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

// Exact while the chain has no skew. A turned child under an unevenly scaled parent is skewed, and
// the diagonal then drops that part.
Vector3 Transform::lossyScale() const {
  return ScaleAfterRotation(rotation(), WorldRotationScale());
}

void Transform::SetForward(Vector3 value) { SetRotation(Quaternion::LookRotation(value)); }

Vector3 Transform::TransformPoint(Vector3 point) const {
  return localToWorldMatrix().MultiplyPoint3x4(point);
}
// Rotation alone, so the length is kept; TransformVector also applies scale, and TransformPoint
// adds the position.
Vector3 Transform::TransformDirection(Vector3 direction) const { return rotation() * direction; }
Vector3 Transform::TransformVector(Vector3 vector) const {
  return localToWorldMatrix().MultiplyVector(vector);
}
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  return worldToLocalMatrix().MultiplyPoint3x4(point);
}
Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  return Quaternion::Inverse(rotation()) * direction;
}
Vector3 Transform::InverseTransformVector(Vector3 vector) const {
  return worldToLocalMatrix().MultiplyVector(vector);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
  // The offset is turned but not scaled: moving by 1 along an own axis moves 1 world unit, even at
  // a scale of 2.
  if (relativeTo == Space::Self) translation = TransformDirection(translation);
  SetPosition(position() + translation);
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  const Quaternion turn = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left to turn about the world's.
    SetLocalRotation(localRotation_ * turn);
  } else {
    SetRotation(turn * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float angleDegrees, Space relativeTo) {
  const Quaternion turn = Quaternion::AngleAxis(angleDegrees, axis);
  if (relativeTo == Space::Self) {
    SetLocalRotation(localRotation_ * turn);
  } else {
    SetRotation(turn * rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDegrees) {
  const Quaternion turn = Quaternion::AngleAxis(angleDegrees, axis);
  // Only the offset from point is turned. Around (1, 0, 0), a half turn about y takes (3, 0, 0) to
  // (-1, 0, 0): the offset (2, 0, 0) becomes (-2, 0, 0). The rotation below turns the object by
  // the same amount, so it keeps the same side towards the point.
  SetPosition(point + turn * (position() - point));
  SetRotation(turn * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  const Vector3 direction = worldPosition - position();
  if (direction == Vector3::zero) return;  // no direction to face; keep the rotation
  SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Ref<Transform>& target, Vector3 worldUp) {
  LookAt(target->position(), worldUp);
}

Ref<Transform> Transform::parent() const {
  return parent_ != nullptr ? parent_->SelfAs<Transform>() : Ref<Transform>();
}

void Transform::SetParent(const Ref<Transform>& newParent, bool worldPositionStays) {
  Transform* target = newParent ? newParent.get() : nullptr;
  // A destroyed parent tests false but still has a pointer. That is an error and changes nothing,
  // whereas an empty Ref is a valid request to become a root.
  if (newParent.get() != nullptr && target == nullptr) {
    Debug::LogError("SetParent: the new parent of '" + name() + "' has been destroyed.");
    return;
  }
  // A cycle must be refused: root and RefreshWorld follow parents until there is none and would
  // never finish.
  for (const Transform* t = target; t != nullptr; t = t->parent_) {
    if (t == this) {
      Debug::LogError("SetParent: '" + name() +
                      "' cannot become a child of itself or of its own descendant.");
      return;
    }
  }
  // The current parent given again leaves the sibling order as it is.
  if (target == parent_) return;

  // World values and activity are read before the link changes, because afterwards they would be
  // worked out from the new parent.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Matrix4x4 worldRotationScale = WorldRotationScale();
  GameObject* go = gameObject().get();
  const bool wasActive = go->activeInHierarchy();

  internal::ObjectAccess::SetParentLink(*this, target, -1);

  // When false, the local values stay and the object moves along with its new parent.
  if (worldPositionStays) {
    if (target != nullptr) {
      localPosition_ = target->worldToLocalMatrix().MultiplyPoint3x4(worldPosition);
      localRotation_ =
          Quaternion::Normalize(Quaternion::Inverse(target->rotation()) * worldRotation);
      // Solves parent * local = world for the local part. An object of world scale 1 put under an
      // unrotated parent of scale 2 gets local scale 0.5.
      const Matrix4x4 localRotationScale =
          target->WorldRotationScale().inverse() * worldRotationScale;
      localScale_ = ScaleAfterRotation(localRotation_, localRotationScale);
    } else {
      localPosition_ = worldPosition;
      localRotation_ = worldRotation;
      localScale_ = ScaleAfterRotation(worldRotation, worldRotationScale);
    }
    MarkWorldStale();
  }
  if (wasActive != go->activeInHierarchy()) internal::ObjectAccess::RefreshActivity(*go);
}

Ref<Transform> Transform::root() const {
  const Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return t->SelfAs<Transform>();
}

Ref<Transform> Transform::GetChild(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
    throw std::out_of_range("Transform child out of bounds: index " + std::to_string(index) +
                            " of " + std::to_string(children_.size()));
  }
  return children_[static_cast<size_t>(index)]->SelfAs<Transform>();
}

// Each part is matched against direct children, and the first child of that name wins without
// backtracking to a later namesake. Empty parts are skipped, so "a//b" and "a/b/" both find what
// "a/b" does, and an empty path gives this transform.
Ref<Transform> Transform::Find(std::string_view path) const {
  const Transform* at = this;
  size_t start = 0;
  while (at != nullptr && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) {
      if (end == path.size()) break;
      continue;
    }
    const Transform* next = nullptr;
    for (const Transform* child : at->children_) {
      if (child->name() == part) {
        next = child;
        break;
      }
    }
    at = next;
    if (end == path.size()) break;
  }
  return at != nullptr ? at->SelfAs<Transform>() : Ref<Transform>();
}

bool Transform::IsChildOf(const Ref<Transform>& ancestor) const {
  const Transform* target = ancestor ? ancestor.get() : nullptr;
  if (target == nullptr) return false;
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == target) return true;
  }
  return false;
}

void Transform::DetachChildren() {
  // A copy, because each SetParent takes a child out of children_ during the loop.
  const std::vector<Transform*> children = children_;
  for (Transform* child : children) child->SetParent(Ref<Transform>(), true);
}

int Transform::GetSiblingIndex() const {
  if (parent_ != nullptr) {
    const auto& list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
  }
  const auto& roots = internal::World::Get().roots;
  const GameObject* go = gameObject().get();
  const auto it = std::find(roots.begin(), roots.end(), go);
  return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
  const int count = parent_ != nullptr ? static_cast<int>(parent_->children_.size())
                                       : static_cast<int>(internal::World::Get().roots.size());
  // Of 3 siblings, 7 becomes 2 and -4 becomes 0. A negative index therefore never reaches
  // SetParentLink, where -1 asks for the last place.
  index = std::clamp(index, 0, std::max(0, count - 1));
  internal::ObjectAccess::SetParentLink(*this, parent_, index);
}

void Transform::SetAsLastSibling() { internal::ObjectAccess::SetParentLink(*this, parent_, -1); }

std::shared_ptr<Component> Transform::Clone() const { return std::make_shared<Transform>(*this); }

}  // namespace engine
