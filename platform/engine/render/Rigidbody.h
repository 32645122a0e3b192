#pragma once
// A physics body as plain data. There is no simulation: a kinematic body with collision
// detection off is one the physics would leave alone, which is how the avatar loaders keep the
// bodies a package brings. Main thread only.

#include "platform/engine/core/Component.h"

namespace engine {

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other) = default;
  ~Rigidbody() override = default;

  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value) { isKinematic_ = value; }
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool value) { detectCollisions_ = value; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value) { useGravity_ = value; }
  float mass() const { return mass_; }  // kilograms
  void SetMass(float kilograms) { mass_ = kilograms; }

 private:
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  bool useGravity_ = true;
  float mass_ = 1.0f;
};

}  // namespace engine
