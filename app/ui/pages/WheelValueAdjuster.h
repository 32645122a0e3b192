// `WheelValueAdjuster`: while a number field of its UI document has the keyboard focus, the mouse
// wheel changes its value in steps of 0.1 (on the 0.1 grid, halves to even; inside a slider row
// within the slider's range) instead of scrolling the page, and the cursor shows it. A field taken
// off its panel (or destroyed) while it had the focus leaves the list without a focus-out, and the
// wheel never reaches it again. Main thread only.
#pragma once

#include <memory>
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

  // The focused fields still on a panel.
  std::size_t FocusedCount() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ApplyCursor(std::size_t count);
  void Unlist(const engine::FloatField* field);
  // Drops the fields that are gone or no longer on a panel.
  void DropDetached();

  std::vector<std::weak_ptr<engine::FloatField>> focusedFields_;
};

}  // namespace appweave::ui
