/*
 * Animates transforms, interface elements and graphics over game time with coroutines that do one
 * write per step. The public methods choose the start and end values, the property and the
 * fallback easing, then hand over to a few shared routines. Plain methods read their values when
 * called, whereas coroutine bodies read theirs at the first step, so it matters which of the two
 * captures a resting pose. The routines check their target again after each pause, because it may
 * be destroyed in between, and then end without touching it.
 */
#include "app/foundation/TweenUtil.h"

#include <array>
#include <utility>

#include "app/foundation/Errors.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/base/Time.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

// The property enums let one routine serve several setters; being distinct types, they also select
// the matching Write overload.
enum class VectorProperty { kLocalPosition, kLocalScale };
enum class RotationProperty { kLocal, kWorld };
// Names the easing to use when the caller passes no settings.
enum class DefaultEasing { kSineInOut, kQuadOut, kQuadIn };

// kSineInOut needs no branch because TweenSettings already starts with that easing. Each call
// makes a new object, so tweens without settings share nothing, and the duration stays at the
// default 0.4 seconds.
TweenUtil::Settings MakeSettings(DefaultEasing easing) {
  auto settings = std::make_shared<TweenSettings>();
  if (easing == DefaultEasing::kQuadOut) settings->Easing = &Easing::QuadOut;
  if (easing == DefaultEasing::kQuadIn) settings->Easing = &Easing::QuadIn;
  return settings;
}

// Looks at the raw pointer, whereas the loops test the Ref itself, which is false for a destroyed
// object too. An absent target is thus an error at the start, while losing it later simply ends
// the tween.
template <typename T>
void RequireTarget(const Ref<T>& target, const char* what) {
  if (target.get() == nullptr)
    throw engine::NullReferenceException(std::string("TweenUtil: ") + what + " is missing");
}

void Write(const Ref<Transform>& t, VectorProperty property, Vector3 value) {
  if (property == VectorProperty::kLocalPosition) {
    t->SetLocalPosition(value);
  } else {
    t->SetLocalScale(value);
  }
}

Vector3 Read(const Ref<Transform>& t, VectorProperty property) {
  return property == VectorProperty::kLocalPosition ? t->localPosition() : t->localScale();
}

void Write(const Ref<Transform>& t, RotationProperty property, Quaternion value) {
  if (property == RotationProperty::kLocal) {
    t->SetLocalRotation(value);
  } else {
    t->SetRotation(value);
  }
}

// One transform tween; see TweenUtil.h for the contract of every step.
engine::IEnumerator VectorTween(Ref<Transform> t, Vector3 from, Vector3 to,
                                TweenUtil::Settings settings, VectorProperty property,
                                DefaultEasing defaults) {
  // Being part of a coroutine body, this check runs at the first step, so a missing transform is
  // reported there and not where the tween was created. The parameters are held by value because
  // the body goes on running after the creating call has returned.
  RequireTarget(t, "the transform");
  if (!settings) settings = MakeSettings(defaults);
  const float start = engine::Time::time();
  const float duration = settings->Duration;
  for (;;) {
    const float elapsed = engine::Time::time() - start;
    // Testing the time before dividing also covers a zero duration: elapsed 0 >= 0 leaves the loop
    // at once, so the first step writes the end value and nothing is divided by zero.
    if (elapsed >= duration || !t) break;
    // Clamping keeps an easing that overshoots from carrying the value past either end. For
    // example, with a duration of 0.4 and 0.1 seconds elapsed the easing receives 0.25; if it
    // returns 0.2, a move from 0 to 10 stands at 2.
    const float e = engine::Mathf::Clamp01(settings->Easing(elapsed / duration));
    Write(t, property, from + (to - from) * e);
    co_yield nullptr;
  }
  // Steps rarely land exactly on the duration, so the end value is written outright and the tween
  // finishes on it without rounding error.
  if (t) Write(t, property, to);
}

engine::IEnumerator RotationTween(Ref<Transform> t, Quaternion from, Quaternion to,
                                  TweenUtil::Settings settings, RotationProperty property) {
  RequireTarget(t, "the transform");
  if (!settings) settings = MakeSettings(DefaultEasing::kSineInOut);
  const float start = engine::Time::time();
  const float duration = settings->Duration;
  for (;;) {
    const float elapsed = engine::Time::time() - start;
    if (elapsed >= duration || !t) break;
    // Unlike the vector tween, the eased value goes to Lerp without being clamped here.
    Write(t, property, Quaternion::Lerp(from, to, settings->Easing(elapsed / duration)));
    co_yield nullptr;
  }
  if (t) Write(t, property, to);
}

// Tweens from the first-step value to `target`, then restores the first-step value in the step in
// which the inner tween ends. `defaults` is applied here when the settings are absent; kSineInOut
// passes absent settings on to the inner tween, which makes its own.
engine::IEnumerator OutAndBack(Ref<Transform> t, Vector3 target, TweenUtil::Settings settings,
                               VectorProperty property, DefaultEasing defaults) {
  RequireTarget(t, "the transform");
  // The resting value is taken at the first step, so changes made between creating the tween and
  // starting it are respected.
  const Vector3 home = Read(t, property);
  if (!settings && defaults != DefaultEasing::kSineInOut) settings = MakeSettings(defaults);
  // The inner tween is stepped by hand instead of being yielded whole. Its last step writes the
  // target and returns false from MoveNext, and the restore below follows in that same step, so no
  // pause falls between the two writes.
  engine::IEnumerator inner = VectorTween(t, home, target, settings, property, defaults);
  while (inner.MoveNext()) co_yield inner.Current();
  if (t) Write(t, property, home);
}

enum class Edge { kLeft, kRight, kTop, kBottom };

// Where the element's pivot must stand, in its parent's space, to be just beyond the edge.
Vector3 OffScreenPosition(const Ref<engine::RectTransform>& rect, Edge edge,
                          engine::Vector2 displaySize) {
  // The calculation treats world coordinates as display coordinates, with the origin at the bottom
  // left and displaySize at the top right. Left and bottom need no display size because those
  // edges lie at zero.
  RequireTarget(rect, "the element");
  std::array<Vector3, 4> corners;  // bottom-left, top-left, top-right, bottom-right
  rect->GetWorldCorners(corners);
  const Ref<Transform> t = rect->transform();
  const Vector3 p = t->position();
  Vector3 world = p;
  switch (edge) {
    case Edge::kLeft:
      // Shifts by the right edge's x, so that this edge lands on zero. With the pivot at 200 and
      // the right edge at 300, the pivot moves to -100.
      world = p + Vector3(-1.0f, 0.0f, 0.0f) * corners[2].x;
      break;
    case Edge::kRight:
      // Shifts until the element's left edge meets the display's right edge. With a width of 1920,
      // a left edge at 100 and the pivot at 200, the shift is 1820 and the pivot moves to 2020.
      world = p + Vector3(1.0f, 0.0f, 0.0f) * (displaySize.x - corners[0].x);
      break;
    case Edge::kTop:
      world = p + Vector3(0.0f, 1.0f, 0.0f) * (displaySize.y - corners[0].y);
      break;
    case Edge::kBottom:
      world = p + Vector3(0.0f, -1.0f, 0.0f) * corners[1].y;
      break;
  }
  const Ref<Transform> parent = t->parent();
  if (!parent) throw engine::NullReferenceException("TweenUtil: a sliding element needs a parent");
  // The tweens write local positions, so the world point is converted into the parent's space; an
  // element without a parent is refused above.
  return parent->InverseTransformPoint(world);
}

// Everything is measured during this call, so the element must already stand at its resting place:
// MoveLocalFrom takes the current local position as the destination. The element itself does not
// move until the tween's first step.
engine::IEnumerator SlideIn(const Ref<engine::RectTransform>& rect, Edge edge,
                            engine::Vector2 displaySize, TweenUtil::Settings settings) {
  const Vector3 offScreen = OffScreenPosition(rect, edge, displaySize);
  return TweenUtil::MoveLocalFrom(rect->transform(), offScreen, std::move(settings));
}

// The off-screen point is fixed at the call, but the position to return to is read at the first
// step. Once the slide ends the element is back at that position, so a caller that wants it gone
// must hide it.
engine::IEnumerator SlideOut(const Ref<engine::RectTransform>& rect, Edge edge,
                             engine::Vector2 displaySize, TweenUtil::Settings settings) {
  const Vector3 offScreen = OffScreenPosition(rect, edge, displaySize);
  return TweenUtil::MoveLocalOutAndBack(rect->transform(), offScreen, std::move(settings));
}

engine::IEnumerator FadeRoutine(Ref<engine::Graphic> g, float fromAlpha, float toAlpha,
                                float durationSeconds) {
  RequireTarget(g, "the graphic");
  const float start = engine::Time::time();
  const float duration = durationSeconds;
  for (;;) {
    const float elapsed = engine::Time::time() - start;
    if (elapsed >= duration || !g) break;
    const float p = elapsed / duration;
    // Squaring the progress makes the fade start slowly and speed up. Halfway from 1 to 0, p is
    // 0.5 and p * p is 0.25, so alpha is 0.75.
    TweenUtil::SetAlpha(g, fromAlpha + (toAlpha - fromAlpha) * engine::Mathf::Clamp01(p * p));
    co_yield nullptr;
  }
  if (g) TweenUtil::SetAlpha(g, toAlpha);
}

engine::IEnumerator FadeOutAndRestoreRoutine(Ref<engine::Graphic> g, float durationSeconds) {
  RequireTarget(g, "the graphic");
  const float saved = g->color().a;
  // The fade is yielded as a nested enumerator, so whatever drives this routine must run it to its
  // end before resuming here. Otherwise the saved alpha would be put back too early.
  co_yield FadeRoutine(g, saved, 0.0f, durationSeconds);
  if (g) TweenUtil::SetAlpha(g, saved);
}

}  // namespace

engine::IEnumerator TweenUtil::MoveLocal(Ref<Transform> t, Vector3 from, Vector3 to,
                                         Settings settings) {
  return VectorTween(std::move(t), from, to, std::move(settings), VectorProperty::kLocalPosition,
                     DefaultEasing::kSineInOut);
}

engine::IEnumerator TweenUtil::MoveLocalFrom(Ref<Transform> t, Vector3 start, Settings settings) {
  RequireTarget(t, "the transform");
  // The destination is read now and not at the first step, so the transform must already be where
  // it should end up.
  const Vector3 to = t->localPosition();
  return VectorTween(std::move(t), start, to, std::move(settings), VectorProperty::kLocalPosition,
                     DefaultEasing::kQuadOut);
}

engine::IEnumerator TweenUtil::MoveLocalOutAndBack(Ref<Transform> t, Vector3 target,
                                                   Settings settings) {
  return OutAndBack(std::move(t), target, std::move(settings), VectorProperty::kLocalPosition,
                    DefaultEasing::kQuadIn);
}

engine::IEnumerator TweenUtil::RotateLocal(Ref<Transform> t, Quaternion from, Quaternion to,
                                           Settings settings) {
  return RotationTween(std::move(t), from, to, std::move(settings), RotationProperty::kLocal);
}

engine::IEnumerator TweenUtil::RotateWorld(Ref<Transform> t, Quaternion from, Quaternion to,
                                           Settings settings) {
  return RotationTween(std::move(t), from, to, std::move(settings), RotationProperty::kWorld);
}

engine::IEnumerator TweenUtil::ScaleLocal(Ref<Transform> t, Vector3 from, Vector3 to,
                                          Settings settings) {
  return VectorTween(std::move(t), from, to, std::move(settings), VectorProperty::kLocalScale,
                     DefaultEasing::kSineInOut);
}

engine::IEnumerator TweenUtil::ScaleFromZero(Ref<Transform> t, Settings settings) {
  RequireTarget(t, "the transform");
  // The current scale becomes the end value, so call this while the transform still has its full
  // size; if it is already zero, the tween runs from zero to zero.
  const Vector3 to = t->localScale();
  return VectorTween(std::move(t), Vector3::zero, to, std::move(settings),
                     VectorProperty::kLocalScale, DefaultEasing::kSineInOut);
}

// The original scale returns in the step that ends the shrinking, so the object does not stay at
// zero afterwards.
engine::IEnumerator TweenUtil::ScaleToZeroAndRestore(Ref<Transform> t, Settings settings) {
  return OutAndBack(std::move(t), Vector3::zero, std::move(settings), VectorProperty::kLocalScale,
                    DefaultEasing::kSineInOut);
}

engine::IEnumerator TweenUtil::SlideInFromLeft(Ref<engine::RectTransform> t, Settings settings) {
  // The empty size is a placeholder, since the calculation for this edge does not read it.
  return SlideIn(t, Edge::kLeft, {}, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideInFromBottom(Ref<engine::RectTransform> t, Settings settings) {
  return SlideIn(t, Edge::kBottom, {}, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideInFromRight(Ref<engine::RectTransform> t,
                                                engine::Vector2 displaySize, Settings settings) {
  return SlideIn(t, Edge::kRight, displaySize, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideInFromTop(Ref<engine::RectTransform> t,
                                              engine::Vector2 displaySize, Settings settings) {
  return SlideIn(t, Edge::kTop, displaySize, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideOutToLeft(Ref<engine::RectTransform> t, Settings settings) {
  return SlideOut(t, Edge::kLeft, {}, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideOutToBottom(Ref<engine::RectTransform> t, Settings settings) {
  return SlideOut(t, Edge::kBottom, {}, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideOutToRight(Ref<engine::RectTransform> t,
                                               engine::Vector2 displaySize, Settings settings) {
  return SlideOut(t, Edge::kRight, displaySize, std::move(settings));
}
engine::IEnumerator TweenUtil::SlideOutToTop(Ref<engine::RectTransform> t,
                                             engine::Vector2 displaySize, Settings settings) {
  return SlideOut(t, Edge::kTop, displaySize, std::move(settings));
}

engine::IEnumerator TweenUtil::FadeAlpha(Ref<engine::Graphic> g, float fromAlpha, float toAlpha,
                                         float durationSeconds) {
  return FadeRoutine(std::move(g), fromAlpha, toAlpha, durationSeconds);
}

engine::IEnumerator TweenUtil::FadeIn(Ref<engine::Graphic> g, float durationSeconds) {
  RequireTarget(g, "the graphic");
  // Alpha is captured at the call and drops to zero only at the first step, so the graphic should
  // hold its intended final alpha when this is called.
  const float toAlpha = g->color().a;
  return FadeRoutine(std::move(g), 0.0f, toAlpha, durationSeconds);
}

engine::IEnumerator TweenUtil::FadeOutAndRestore(Ref<engine::Graphic> g, float durationSeconds) {
  return FadeOutAndRestoreRoutine(std::move(g), durationSeconds);
}

// Reads the whole colour and writes it back, so red, green and blue keep their current values even
// if other code changes them during a fade.
void TweenUtil::SetAlpha(const Ref<engine::Graphic>& g, float alpha) {
  engine::Color color = g->color();
  color.a = alpha;
  g->SetColor(color);
}

engine::IEnumerator TweenUtil::AnimateRoutine(std::function<void(float)> callback,
                                              float durationSeconds) {
  if (!callback) throw ArgumentMissingError("TweenUtil::AnimateRoutine: callback is missing");
  float elapsed = 0.0f;
  for (;;) {
    if (durationSeconds > elapsed) {
      // Time is added before the callback, so the first value reported is already above zero when
      // the frame time is. With a duration of 1 and frames of 0.4 seconds, the callback receives
      // 0.4, 0.8 and 1, the last clamped from 1.2.
      elapsed += engine::Time::deltaTime();
      callback(engine::Mathf::Clamp01(elapsed / durationSeconds));
      co_yield nullptr;
    } else {
      // This closing call gives the callback an exact 1 even if the step before already reported
      // it, so the callback must tolerate receiving 1 twice. With a zero or negative duration it
      // is the only call.
      callback(1.0f);
      co_return;
    }
  }
}

// The host is checked at once, but a missing callback is noticed only when the routine takes its
// first step. The coroutine is started on the host, which the engine then uses to run it.
engine::Coroutine TweenUtil::Animate(const Ref<engine::MonoBehaviour>& host,
                                     std::function<void(float)> callback, float durationSeconds) {
  if (!host) throw ArgumentMissingError("TweenUtil::Animate: host is missing");
  return host->StartCoroutine(AnimateRoutine(std::move(callback), durationSeconds));
}

}  // namespace appweave
