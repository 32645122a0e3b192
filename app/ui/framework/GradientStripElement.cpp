/*
 * Draws and animates a looping sign as one or two gradient strokes. A ticker turns elapsed time
 * into progress and fade through Evaluate, and asks for a repaint when either changed. Draw fits
 * the design box into the content box, stores that mapping in origin_ and scale_, and calls
 * StrokeLayer, which depends on both. StrokeLayer cuts the path and the master gradient at the
 * same fraction of the length. GradientStripField at the end pairs the strip with a caption.
 */
#include "app/ui/framework/GradientStripElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/framework/CustomStyleReads.h"
#include "app/ui/framework/GradientStripPath.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {

namespace {

constexpr double kCycleSeconds = 3.6;
constexpr float kSweepSeconds = 0.9f;
constexpr float kFadeSeconds = 0.2f;
constexpr float kStrokeWidth = 52.0f;      // design units
constexpr float kClosingLength = 80.0f;    // design units drawn again over the start
constexpr std::int64_t kTickMs = 16;

// Kept in double: a float count of seconds grows too coarse for smooth motion after long uptimes,
// so only the small remainder within a cycle is narrowed to float.
double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

}  // namespace

GradientStripElement::GradientStripElement() {
  // Sizing every buffer here lets StrokeLayer write keys by index without growing a vector during
  // a repaint.
  for (std::size_t k = 0; k < colorKeyBuffers_.size(); ++k) colorKeyBuffers_[k].resize(k);
  alphaKeys_[0] = engine::GradientAlphaKey{1.0f, 0.0f};
  alphaKeys_[1] = engine::GradientAlphaKey{1.0f, 1.0f};
  pickingMode = engine::PickingMode::Ignore;
  AddToClassList(UiTexts::kStripClass);
  engine::ScheduledItem& ticker = Execute([this] { Tick(); });
  ticker.Every(kTickMs);
  // Created paused, so an idle strip costs no ticks until SetAnimating or an attach resumes it.
  ticker.Pause();
  ticker_ = ticker.shared_from_this();
  // Restarting the clock makes a re-attached strip begin a new sweep instead of jumping to
  // wherever the time off the panel would have put it. Detaching leaves animating_ set, which is
  // how this handler knows to resume.
  RegisterCallback<engine::AttachToPanelEvent>([this](engine::AttachToPanelEvent&) {
    if (!animating_) return;
    startTime_ = Now();
    if (const auto t = ticker_.lock()) t->Resume();
  });
  RegisterCallback<engine::DetachFromPanelEvent>([this](engine::DetachFromPanelEvent&) {
    if (const auto t = ticker_.lock()) t->Pause();
  });
  RegisterCallback<engine::CustomStyleResolvedEvent>([this](engine::CustomStyleResolvedEvent&) { OnStyleResolved(); });
  generateVisualContent = [this](engine::MeshGenerationContext& context) { Draw(context); };
  OnStyleResolved();  // no colours yet: transparent until a sheet gives them
}

// Switching on starts from progress 0, which draws nothing until a tick moves it; switching off
// restores the complete, unfaded sign. Calling it with true while already animating restarts the
// sweep.
void GradientStripElement::SetAnimating(bool on) {
  animating_ = on;
  startTime_ = Now();
  progress_ = on ? 0.0f : 1.0f;
  fade_ = 1.0f;
  if (const auto t = ticker_.lock()) {
    if (on) t->Resume();
    else t->Pause();
  }
  MarkDirtyRepaint();
}

std::pair<float, float> GradientStripElement::Evaluate(double t) {
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  // Only the position within the cycle counts: t = 7.1 gives x = 3.5, so the sign is complete and
  // fade is (3.6 - 3.5) / 0.2 = 0.5.
  const float x = static_cast<float>(std::fmod(t, kCycleSeconds));
  const float a = std::clamp(x / kSweepSeconds, 0.0f, 1.0f);
  float progress = 1.0f;
  // Past the sweep the value is exactly 1, not a sum of sines with rounding errors. Tick relies on
  // this to see equal values and skip repaints.
  if (a < 1.0f) {
    // The sines vanish at a = 0, 0.5 and 1, so the curve passes through 0, 0.5 and 1 there. Its
    // slope at both ends is 1 - 0.675 - 0.65 + 0.325 = 0, so the sweep starts and stops gently;
    // changing one factor alone breaks that.
    progress = a - 0.675f * std::sin(kTwoPi * a) / kTwoPi - 0.65f * std::sin(2 * kTwoPi * a) / (2 * kTwoPi) +
               0.65f * std::sin(3 * kTwoPi * a) / (6 * kTwoPi);
    progress = std::clamp(progress, 0.0f, 1.0f);
  }
  const float fade = std::clamp((static_cast<float>(kCycleSeconds) - x) / kFadeSeconds, 0.0f, 1.0f);
  return {progress, fade};
}

bool GradientStripElement::IsVisible() {
  if (resolvedStyle().visibility() != engine::Visibility::Visible) return false;
  // An ancestor with display None hides its whole subtree, so the element's own display value is
  // not enough.
  for (engine::VisualElement* e = this; e != nullptr; e = e->parent()) {
    if (e->resolvedStyle().display() == engine::DisplayStyle::None) return false;
  }
  return true;
}

void GradientStripElement::Tick() {
  // The clock runs on while hidden, so a strip that reappears joins the cycle at its current
  // point.
  if (!IsVisible()) return;
  const auto [p, f] = Evaluate(Now() - startTime_);
  if (p == progress_ && f == fade_) return;
  progress_ = p;
  fade_ = f;
  MarkDirtyRepaint();
}

void GradientStripElement::OnStyleResolved() {
  engine::Color c[5];
  for (std::size_t i = 0; i < 5; ++i) c[i] = ReadCustomColor(*this, UiTexts::kStripColorProperties[i]);
  // The first and last colours are equal, so the two ends of the closed path meet without a colour
  // jump. The fifth style colour appears only within the mix.
  const engine::Color palette[8] = {c[0], c[1], c[2], MixColor(c[3], c[4], 0.28f), c[3], c[1], c[2], c[0]};
  std::array<engine::GradientColorKey, 8> keys;
  for (std::size_t i = 0; i < 8; ++i) keys[i] = engine::GradientColorKey{palette[i], GradientStripPath::KeyTimes()[i]};
  // The style colours' own alphas play no part here; StrokeLayer sets the opacity of each stroke.
  constexpr std::array<engine::GradientAlphaKey, 2> kOpaque = {engine::GradientAlphaKey{1, 0}, engine::GradientAlphaKey{1, 1}};
  masterGradient_.AssignKeys(keys, kOpaque);
  MarkDirtyRepaint();
}

void GradientStripElement::Draw(engine::MeshGenerationContext& context) {
  const engine::Rect box = contentRect();
  const float s = std::min(box.width / GradientStripPath::kDesignWidth, box.height / GradientStripPath::kDesignHeight);
  // Written as !(s > 0) so that a NaN size is rejected too. The progress test also keeps
  // StrokeLayer from dividing by a zero fraction.
  if (!(s > 0.0f) || progress_ <= 0.0f) return;
  scale_ = s;
  // (256, 118) is the design box's centre, placed on the content box's centre. A 256 x 236 box
  // gives s = 0.5 and leaves 59 units free above and below.
  origin_ = engine::Vector2(box.x + box.width / 2 - 256.0f * s, box.y + box.height / 2 - 118.0f * s);
  engine::Painter2D& painter = context.painter2D();
  painter.lineWidth = kStrokeWidth * s;
  painter.lineCap = engine::LineCap::Round;
  painter.lineJoin = engine::LineJoin::Round;
  StrokeLayer(painter, strokeGradientA_, progress_, fade_);
  const float length = GradientStripPath::TotalLength();
  // q measures how near the sweep is to closing, in stroke widths: 0 with 52 design units left, 1
  // at the end. With 26 left q is 0.5, and the smoothstep below gives half of fade_. This second
  // stroke must come last, to lay the path's start back over its end.
  float q = 1.0f - (1.0f - progress_) * length / kStrokeWidth;
  if (q <= 0.0f) return;
  q = std::min(q, 1.0f);
  StrokeLayer(painter, strokeGradientB_, kClosingLength / length, fade_ * q * q * (3.0f - 2.0f * q));
}

void GradientStripElement::StrokeLayer(engine::Painter2D& painter, engine::Gradient& gradient, float fraction, float alpha) {
  const auto& times = GradientStripPath::KeyTimes();
  // Finds the first key time not below fraction. For 0.35 that is i = 3, giving keys at 0, 0.15 /
  // 0.35 = 0.43, 0.3 / 0.35 = 0.86 and 1, the last one coloured as the master gradient is at 0.35.
  // The fraction must be above 0 and at most 1.
  std::size_t i = 1;
  while (i < 8 && fraction > times[i]) ++i;
  // The master gradient's part [0, fraction] stretched over the drawn stroke.
  std::vector<engine::GradientColorKey>& keys = colorKeyBuffers_[i + 1];
  for (std::size_t j = 0; j < i; ++j) keys[j] = engine::GradientColorKey{masterGradient_.Evaluate(times[j]), times[j] / fraction};
  keys[i] = engine::GradientColorKey{masterGradient_.Evaluate(fraction), 1.0f};
  alphaKeys_[0].alpha = alpha;
  alphaKeys_[1].alpha = alpha;
  gradient.AssignKeys(keys, alphaKeys_);
  painter.strokeGradient = &gradient;

  const auto& points = GradientStripPath::PathPoints();
  const auto map = [this](engine::Vector2 p) { return engine::Vector2(origin_.x + scale_ * p.x, origin_.y + scale_ * p.y); };
  painter.BeginPath();
  painter.MoveTo(map(points[0]));
  // Goes through arc length because equal steps of the curve parameter do not cover equal
  // distances; the sweep would otherwise speed up and slow down within segments.
  const float o = GradientStripPath::SampleAtLength(fraction * GradientStripPath::TotalLength());
  // Sample 150 lies in segment 2 at v = (150 - 120) / 60 = 0.5. The end of the path, sample 480,
  // would give segment 8, so it is held at 7 with v = 1.
  const int c = std::min(static_cast<int>(o / GradientStripPath::kSamplesPerSegment), GradientStripPath::kSegmentCount - 1);
  for (int k = 0; k <= c; ++k) {
    const engine::Vector2 p0 = points[static_cast<std::size_t>(3 * k)], p1 = points[static_cast<std::size_t>(3 * k + 1)];
    const engine::Vector2 p2 = points[static_cast<std::size_t>(3 * k + 2)], p3 = points[static_cast<std::size_t>(3 * k + 3)];
    const float v = k < c ? 1.0f
                          : std::clamp((o - static_cast<float>(GradientStripPath::kSamplesPerSegment * k)) /
                                           static_cast<float>(GradientStripPath::kSamplesPerSegment),
                                       0.0f, 1.0f);
    // De Casteljau at v: the control points of the segment's first part.
    const auto lerp = [v](engine::Vector2 a, engine::Vector2 b) { return engine::Vector2(a.x + v * (b.x - a.x), a.y + v * (b.y - a.y)); };
    const engine::Vector2 q1 = lerp(p0, p1), q12 = lerp(p1, p2), q23 = lerp(p2, p3);
    const engine::Vector2 q2 = lerp(q1, q12), q123 = lerp(q12, q23);
    const engine::Vector2 e = lerp(q2, q123);
    painter.BezierCurveTo(map(q1), map(q2), map(e));
  }
  painter.Stroke();
}

GradientStripField::GradientStripField() {
  pickingMode = engine::PickingMode::Ignore;
  AddToClassList(UiTexts::kStripFieldClass);
  auto strip = std::make_shared<GradientStripElement>();
  auto caption = std::make_shared<engine::Label>(std::string(UiTexts::kStripCaptionText));
  caption->pickingMode = engine::PickingMode::Ignore;
  caption->AddToClassList(UiTexts::kStripCaptionClass);
  // The raw pointers are taken before the moves below empty the shared ones. Nothing else here
  // keeps the two elements alive, so they must remain children for as long as the accessors are
  // used.
  strip_ = strip.get();
  caption_ = caption.get();
  Add(std::move(strip));
  Add(std::move(caption));
}

}  // namespace appweave
