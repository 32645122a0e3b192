// `WheelValueAdjuster`: while a number field of its UI document has the keyboard focus, the mouse
// wheel changes its value in steps of 0.1 (on the 0.1 grid, halves to even; inside a slider row
// within the slider's range) instead of scrolling the page, and the cursor shows it. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/NumberFields.h"

namespace appweave::ui {

class WheelValueAdjuster final : public engine::MonoBehaviour {
 public:
  // The cursor shown while a field has focus (configuration).
  engine::Ref<engine::Texture2D> cursorTexture;
  engine::Vector2 cursorHotspot;

  // value nudged by delta wheel steps: R((value + delta × 0.1) × 10) × 0.1, R halves to even.
  static float Nudge(float value, float delta);
  // Nudges the field, clamped to its slider row's range when it lies in one.
  static void NudgeField(engine::FloatField& field, float delta);

  std::size_t FocusedCount() const { return focusedFields_.size(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  void ApplyCursor(std::size_t count);

  std::vector<engine::FloatField*> focusedFields_;
};

}  // namespace appweave::ui
