#pragma once
// Collision shapes as plain data: the base every shape shares (enabled, trigger) and the box.
// There is no physics; packages can carry colliders, which the avatar loaders strip.
// Main thread only.

#include "platform/engine/core/Component.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class Collider : public Component {
 public:
  ~Collider() override = default;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value) { isTrigger_ = value; }

 protected:
  Collider() = default;
  Collider(const Collider& other) = default;

 private:
  bool enabled_ = true;
  bool isTrigger_ = false;
};

// A box in the object's local space, metres.
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider& other) = default;
  ~BoxCollider() override = default;

  Vector3 center() const { return center_; }
  void SetCenter(Vector3 value) { center_ = value; }
  Vector3 size() const { return size_; }
  void SetSize(Vector3 value) { size_ = value; }

 private:
  Vector3 center_ = Vector3::zero;
  Vector3 size_ = Vector3::one;
};

}  // namespace engine
