#pragma once
// A visible canvas UI element (image, text, panel background). Graphics with raycastTarget set
// are what the event system's raycasts hit, within their RectTransform's rectangle.

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/math/Color.h"

namespace engine {

class Graphic : public MonoBehaviour {
 public:
  Graphic() = default;
  Graphic(const Graphic& other) = default;

  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }
  Color color() const { return color_; }
  void SetColor(Color value) { color_ = value; }

 private:
  bool raycastTarget_ = true;
  Color color_ = Color::white;
};

}  // namespace engine
