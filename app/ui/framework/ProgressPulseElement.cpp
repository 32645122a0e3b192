/*
 * Draws a capsule-shaped progress bar whose filled part is swept by a soft pulse of colour while
 * busy. SetProgress and SetBusy store state and ask for a repaint, and Draw builds the picture
 * from that state. The pulse runs on a scheduled item that Tick re-arms with a new delay after
 * every step, so it wakes often during a sweep and sleeps between sweeps. A phase of -1 means no
 * pulse is drawn.
 */
#include "app/ui/framework/ProgressPulseElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/framework/CustomStyleReads.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {

namespace {

constexpr double kCycleSeconds = 6.0;
// The sweep fills the first 0.7 s of each 6 s cycle; at 33 ms a step that is about 21 repaints.
constexpr float kSweepSeconds = 0.7f;
constexpr std::int64_t kSweepTickMs = 33;
// Measured as a fraction of the filled length: at this distance from its centre the pulse has
// dropped to 1/e of its strength.
constexpr float kPulseWidth = 0.18f;
constexpr float kPulseStrength = 0.18f;

double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A capsule of length along the content box's left edge: two half circles joined by lines.
void TraceCapsule(engine::Painter2D& painter, const engine::Rect& box, float length) {
  // A length below the height shrinks the radius so the ends still fit: length 10 in a height of
  // 20 gives radius 5, a plain circle.
  const float r = std::min(length, box.height) / 2.0f;
  const float cy = box.y + box.height / 2.0f;
  painter.BeginPath();
  // The angles run from bottom over left to top, then from top over right to bottom, so the path
  // closes without crossing itself.
  painter.Arc(engine::Vector2(box.x + r, cy), r, 90.0f, 270.0f);
  painter.Arc(engine::Vector2(box.x + length - r, cy), r, 270.0f, 450.0f);
  painter.ClosePath();
}

}  // namespace

ProgressPulseElement::ProgressPulseElement() {
  alphaKeys_[0] = engine::GradientAlphaKey{1.0f, 0.0f};
  alphaKeys_[1] = engine::GradientAlphaKey{1.0f, 1.0f};
  pickingMode = engine::PickingMode::Ignore;
  engine::ScheduledItem& ticker = Execute([this] { Tick(); });
  // Paused at once, so nothing ticks until the element becomes busy.
  ticker.Pause();
  ticker_ = ticker.shared_from_this();
  RegisterCallback<engine::AttachToPanelEvent>([this](engine::AttachToPanelEvent&) {
    // Detaching pauses the ticker, so an element that is still busy starts a fresh cycle when it
    // returns to a panel.
    if (!busy_) return;
    busyStart_ = Now();
    ReArm(0);
  });
  RegisterCallback<engine::DetachFromPanelEvent>([this](engine::DetachFromPanelEvent&) {
    if (const auto t = ticker_.lock()) t->Pause();
  });
  RegisterCallback<engine::CustomStyleResolvedEvent>([this](engine::CustomStyleResolvedEvent&) {
    // The order must match UiTexts::kPulseColorProperties, as the two are paired by index.
    engine::Color* targets[5] = {&fullStartColor_, &fullEndColor_, &emptyColor_, &pulseColor_, &trackColor_};
    for (std::size_t i = 0; i < 5; ++i) *targets[i] = ReadCustomColor(*this, UiTexts::kPulseColorProperties[i]);
    MarkDirtyRepaint();
  });
  generateVisualContent = [this](engine::MeshGenerationContext& context) { Draw(context); };
}

void ProgressPulseElement::SetProgress(float value) {
  // NaN is stored as it is; Draw then paints the track without a fill.
  const float clamped = std::isnan(value) ? value : Clamp01(value);
  if (clamped == progress_ && !std::isnan(clamped)) return;
  progress_ = clamped;
  MarkDirtyRepaint();
}

void ProgressPulseElement::SetBusy(bool busy) {
  // Setting busy again while busy must not restart the cycle.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    busyStart_ = Now();
    ReArm(0);
  } else {
    if (const auto t = ticker_.lock()) t->Pause();
    // Clears a pulse caught in mid-sweep, which would otherwise stay frozen on the bar.
    pulsePhase_ = -1.0f;
    MarkDirtyRepaint();
  }
}

void ProgressPulseElement::ReArm(std::int64_t delayMs) {
  if (const auto t = ticker_.lock()) t->ExecuteLater(delayMs);
}

void ProgressPulseElement::Tick() {
  if (!busy_) return;
  const float x = static_cast<float>(std::fmod(Now() - busyStart_, kCycleSeconds));
  pulsePhase_ = x < kSweepSeconds ? x / kSweepSeconds : -1.0f;
  MarkDirtyRepaint();
  // After the sweep it sleeps until the next cycle: at x = 1 s the delay is 5000 ms. Rounding up
  // avoids waking just before the cycle ends. The repaint requested above also removes the last
  // trace of the pulse.
  ReArm(x < kSweepSeconds ? kSweepTickMs
                          : static_cast<std::int64_t>(std::ceil((static_cast<float>(kCycleSeconds) - x) * 1000.0f)));
}

void ProgressPulseElement::Draw(engine::MeshGenerationContext& context) {
  const engine::Rect box = contentRect();
  engine::Painter2D& painter = context.painter2D();
  // Cleared so the track gets its plain colour and not a gradient left on the painter.
  painter.fillGradient = nullptr;
  if (box.width > 0 && box.height > 0) {
    painter.fillColor = trackColor_;
    TraceCapsule(painter, box, box.width);
    painter.Fill();
  }
  const float filled = box.width * progress_;
  // Written as negated comparisons so that a NaN width also ends here.
  if (!(filled > 0) || !(box.height > 0)) return;
  const float p = Clamp01(progress_);
  // Both end colours move from the empty colour towards their full colour as progress grows, so
  // the whole fill changes tone and not just its length.
  const engine::Color a = MixColor(emptyColor_, fullStartColor_, p);
  const engine::Color b = MixColor(emptyColor_, fullEndColor_, p);
  const std::size_t count = colorKeys_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    engine::Color c = MixColor(a, b, Clamp01(t));
    if (pulsePhase_ >= 0.0f) {
      const float v = pulsePhase_;
      const float s = Clamp01(v);
      // Smoothstep easing: the pulse starts and stops gently, with 0.5 mapping to 0.5.
      const float h3 = Clamp01(3 * s * s - 2 * s * s * s);
      // Runs from -0.2 to 1.2, so the centre enters and leaves beyond the ends of the fill.
      const float centre = 1.4f * h3 - 0.2f;
      const float z = (t - centre) / kPulseWidth;
      // The sine fades the pulse in and out. Halfway through, v = 0.5 puts the centre at 0.5, and
      // a key at t = 0.5 gets the full 0.18.
      const float intensity = Clamp01(std::sin(v * std::numbers::pi_v<float>) * kPulseStrength * std::exp(-z * z));
      c = MixColor(c, pulseColor_, intensity);
    }
    colorKeys_[i] = engine::GradientColorKey{c, t};
  }
  fillGradient_.AssignKeys(colorKeys_, alphaKeys_);
  // The painter is given a pointer, so the gradient is a member rather than a local of this
  // method.
  painter.fillGradient = &fillGradient_;
  painter.fillGradientStart = engine::Vector2(box.x, box.y + box.height / 2);
  // The gradient spans the filled part, not the whole box, so key positions 0 to 1 cover just what
  // is filled.
  painter.fillGradientEnd = engine::Vector2(box.x + filled, box.y + box.height / 2);
  TraceCapsule(painter, box, filled);
  painter.Fill();
}

}  // namespace appweave
