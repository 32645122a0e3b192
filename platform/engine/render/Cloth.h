#pragma once
// The cloth-simulation component as plain data (no simulation runs). Packages can carry it; the
// avatar loaders strip it. Main thread only.

#include "platform/engine/core/Component.h"

namespace engine {

class Cloth : public Component {
 public:
  Cloth() = default;
  Cloth(const Cloth& other) = default;
  ~Cloth() override = default;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  float stretchingStiffness() const { return stretchingStiffness_; }
  void SetStretchingStiffness(float value) { stretchingStiffness_ = value; }

 private:
  bool enabled_ = true;
  float stretchingStiffness_ = 1.0f;
};

}  // namespace engine
