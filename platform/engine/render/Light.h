#pragma once
// A light source (kind, colour, intensity, range). The renderer's lit pass takes the first
// enabled directional light on an active object (its forward is the direction the light
// travels); imported scenes and packages can carry lights, which the avatar loaders strip.
// Main thread only.

#include <vector>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Behaviour.h"
#include "platform/engine/math/Color.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Behaviour {
 public:
  Light();
  Light(const Light& other);
  ~Light() override;

  // Every light alive, in creation order.
  static const std::vector<Light*>& AllLights();

  LightType type() const { return type_; }
  void SetType(LightType value) {
    if (type_ == value) return;
    type_ = value;
    SceneRevision::Bump();
  }
  Color color() const { return color_; }
  void SetColor(Color value) { color_ = value; SceneRevision::Bump(); }
  float intensity() const { return intensity_; }
  void SetIntensity(float value) { intensity_ = value; SceneRevision::Bump(); }
  float range() const { return range_; }  // metres
  void SetRange(float metres) { range_ = metres; SceneRevision::Bump(); }

 private:
  LightType type_ = LightType::Point;
  Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  float intensity_ = 1.0f;
  float range_ = 10.0f;
};

}  // namespace engine
