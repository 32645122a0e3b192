#pragma once
// A component that can be enabled and disabled. Only enabled behaviours on active game objects
// receive the per-frame calls.

#include "platform/engine/core/Component.h"

namespace engine {

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  // Enabling or disabling an awake behaviour on an active object calls OnEnable / OnDisable;
  // disabling also stops its coroutines.
  void SetEnabled(bool enabled);
  // enabled and its game object active in the hierarchy.
  bool isActiveAndEnabled() const;

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

  // Called by SetEnabled after the flag changed; MonoBehaviour turns it into its messages.
  virtual void OnEnabledChanged() {}

 private:
  bool enabled_ = true;
};

}  // namespace engine
