#pragma once
// Base of the components that draw their game object. Plain data for now: an enabled flag (a
// disabled renderer is not drawn). Main thread only.

#include "platform/engine/core/Component.h"

namespace engine {

class Renderer : public Component {
 public:
  ~Renderer() override = default;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }

 protected:
  Renderer() = default;
  Renderer(const Renderer& other) : Component(other), enabled_(other.enabled_) {}

 private:
  bool enabled_ = true;
};

}  // namespace engine
