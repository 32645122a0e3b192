// A horizontal capsule progress bar drawn with the vector painter: a track, the filled part in a
// colour that moves from the empty colour to the full start/end colours with the progress, and,
// while busy, a bright pulse that sweeps along the fill for 0.7 s every 6 s. The five colours
// are custom style properties.
//
// While busy the ticker runs every 33 ms during the sweep and once at the start of each next
// cycle, otherwise it is paused; a repaint allocates nothing. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Gradient.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class ProgressPulseElement : public engine::VisualElement {
 public:
  ProgressPulseElement();
  std::string_view typeName() const override { return "ProgressPulseElement"; }

  float GetProgress() const { return progress_; }
  // Clamped to [0, 1]; repaints only when the value changes.
  void SetProgress(float value);
  bool GetBusy() const { return busy_; }
  void SetBusy(bool busy);
  // Position of the pulse in [0, 1) along the fill; -1 while there is none.
  float pulsePhase() const { return pulsePhase_; }
  const engine::Gradient& fillGradient() const { return fillGradient_; }

  // Runs the pulse step (the ticker's action).
  void Tick();

 private:
  void Draw(engine::MeshGenerationContext& context);
  void ReArm(std::int64_t delayMs);

  engine::Gradient fillGradient_;
  std::array<engine::GradientColorKey, 8> colorKeys_{};
  std::array<engine::GradientAlphaKey, 2> alphaKeys_{};
  std::weak_ptr<engine::ScheduledItem> ticker_;
  engine::Color fullStartColor_{0, 0, 0, 0};
  engine::Color fullEndColor_{0, 0, 0, 0};
  engine::Color emptyColor_{0, 0, 0, 0};
  engine::Color pulseColor_{0, 0, 0, 0};
  engine::Color trackColor_{0, 0, 0, 0};
  float progress_ = 0.0f;
  float pulsePhase_ = -1.0f;
  bool busy_ = false;
  double busyStart_ = 0.0;
};

}  // namespace appweave
