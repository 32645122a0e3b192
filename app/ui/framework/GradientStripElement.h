// The busy indicator: a thick infinity sign drawn with the vector painter. While it animates, a
// gradient-coloured stroke sweeps along the sign from its centre, through the right loop and
// then the left one, in 0.9 s, stays complete and fades out at the end of each 3.6 s cycle; a
// short second stroke over the start of the path fades in as the sweep closes the loop. Idle, it
// shows the complete sign. Its five palette colours are custom style properties.
//
// The ticker runs every 16 ms only while the element animates and is on a panel, and a tick
// that changes nothing repaints nothing; a repaint allocates nothing once the element has drawn.
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/math/Gradient.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class GradientStripElement : public engine::VisualElement {
 public:
  GradientStripElement();
  std::string_view typeName() const override { return "GradientStripElement"; }

  void SetAnimating(bool on);
  bool IsAnimating() const { return animating_; }
  float progress() const { return progress_; }
  float fade() const { return fade_; }
  const engine::Gradient& masterGradient() const { return masterGradient_; }

  // (progress, fade) t seconds into the animation: a smooth 0.9 s sweep, the complete sign until
  // 3.4 s, a linear fade over the cycle's last 0.2 s; the cycle is 3.6 s.
  static std::pair<float, float> Evaluate(double t);

 private:
  void Tick();
  void Draw(engine::MeshGenerationContext& context);
  void StrokeLayer(engine::Painter2D& painter, engine::Gradient& gradient, float fraction, float alpha);
  void OnStyleResolved();
  bool IsVisible();

  engine::Gradient masterGradient_;
  engine::Gradient strokeGradientA_;
  engine::Gradient strokeGradientB_;
  // Buffer k holds k keys: a stroke of i + 1 keys reuses buffer i + 1.
  std::array<std::vector<engine::GradientColorKey>, 10> colorKeyBuffers_;
  std::array<engine::GradientAlphaKey, 2> alphaKeys_{};
  std::weak_ptr<engine::ScheduledItem> ticker_;
  bool animating_ = false;
  double startTime_ = 0.0;
  float progress_ = 1.0f;
  float fade_ = 1.0f;
  // The design box's mapping for the current draw: point = origin + scale * design point.
  engine::Vector2 origin_;
  float scale_ = 0.0f;
};

// The strip with a caption below it.
class GradientStripField : public engine::VisualElement {
 public:
  GradientStripField();
  std::string_view typeName() const override { return "GradientStripField"; }
  GradientStripElement& Strip() { return *strip_; }
  engine::Label& Caption() { return *caption_; }
  bool IsAnimating() const { return strip_->IsAnimating(); }
  void SetAnimating(bool on) { strip_->SetAnimating(on); }

 private:
  GradientStripElement* strip_ = nullptr;
  engine::Label* caption_ = nullptr;
};

}  // namespace appweave
