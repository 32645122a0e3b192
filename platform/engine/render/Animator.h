#pragma once
// The state-machine animation component as plain data (which controller drives it, its speed
// and whether it moves the root). Nothing is evaluated; packages can carry animators, which the
// avatar loaders switch off and strip. Main thread only.

#include <string>
#include <utility>

#include "platform/engine/core/Behaviour.h"

namespace engine {

class Animator : public Behaviour {
 public:
  Animator() = default;
  Animator(const Animator& other) = default;
  ~Animator() override = default;

  const std::string& controllerName() const { return controllerName_; }
  void SetControllerName(std::string name) { controllerName_ = std::move(name); }
  float speed() const { return speed_; }
  void SetSpeed(float value) { speed_ = value; }
  bool applyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool value) { applyRootMotion_ = value; }

 private:
  std::string controllerName_;
  float speed_ = 1.0f;
  bool applyRootMotion_ = false;
};

}  // namespace engine
