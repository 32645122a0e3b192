#pragma once
// The rectangle of a canvas UI element, attached to its game object beside the Transform.
//
// The element's rectangle `rect` is in the Transform's local space (its pivot at the local
// origin); `anchoredPosition` is the pivot's position relative to the anchor reference point in
// the parent rectangle. Headless, there is no layout pass: anchoredPosition moves the local
// position's x and y directly (anchors at the parent's pivot), which is what the application's
// placement helpers rely on. Main thread only.

#include <array>
#include <memory>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class RectTransform : public Component {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& other) = default;

  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 value);

  // The rectangle in local space; default (0, 0, 100, 100) with the pivot at its bottom-left.
  Rect rect() const { return rect_; }
  void SetRect(Rect value) { rect_ = value; }

  // The four corners of rect in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(std::array<Vector3, 4>& corners) const;
  // The same in local space.
  void GetLocalCorners(std::array<Vector3, 4>& corners) const;

  // The game object's RectTransform when it is the parent's, else missing.
  Ref<RectTransform> parentRect() const;

  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<RectTransform>(*this);
  }

 private:
  Rect rect_{0.0f, 0.0f, 100.0f, 100.0f};
};

}  // namespace engine
