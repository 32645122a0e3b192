#pragma once

// Tween routines on the engine's game clock: move, rotate or scale a transform between two values,
// slide a UI element in from or out to a screen edge, fade a UI graphic's alpha, or report a
// normalised progress to a callback. Every operation builds a routine and returns it unstarted,
// except Animate, which starts its routine on a host.
//
// A transform tween writes the eased value for elapsed 0 at its first step (normally the from
// value) and exactly the to value at its last step, the first one at which the elapsed game time
// reaches the duration (a duration <= 0 writes the to value at once). A target destroyed while a
// tween runs ends it at the next step without touching the target; a missing target fails with
// engine::NullReferenceException. Absent settings (null) are replaced as each operation says.
// Main thread only; nothing arbitrates between several tweens on one property.

#include <functional>
#include <memory>

#include "app/foundation/TweenSettings.h"
#include "app/foundation/TweenUtilUi.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/gui/Graphic.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

// The UI helpers (buttons, toggles, child lookup, GUI pass helpers) are inherited from
// TweenUtilUi, so every tween and UI helper is reached as TweenUtil::Name.
class TweenUtil : public TweenUtilUi {
 public:
  using Settings = std::shared_ptr<TweenSettings>;

  TweenUtil() = delete;

  // Local position from -> to. Absent settings: a new TweenSettings (SineInOut, 0.4 s).
  static engine::IEnumerator MoveLocal(engine::Ref<engine::Transform> t, engine::Vector3 from,
                                       engine::Vector3 to, Settings settings = nullptr);
  // Local position from `start` to the local position t has now. Absent settings: QuadOut, 0.4 s.
  static engine::IEnumerator MoveLocalFrom(engine::Ref<engine::Transform> t, engine::Vector3 start,
                                           Settings settings = nullptr);
  // Local position from where t stands at the first step to `target`, then back to that first-step
  // position in the same step in which the inner tween ends. Absent settings: QuadIn, 0.4 s.
  static engine::IEnumerator MoveLocalOutAndBack(engine::Ref<engine::Transform> t,
                                                 engine::Vector3 target,
                                                 Settings settings = nullptr);
  // Local rotation from -> to (normalised lerp, fraction clamped). Absent settings: new ones.
  static engine::IEnumerator RotateLocal(engine::Ref<engine::Transform> t, engine::Quaternion from,
                                         engine::Quaternion to, Settings settings = nullptr);
  // World rotation from -> to. Absent settings: new ones.
  static engine::IEnumerator RotateWorld(engine::Ref<engine::Transform> t, engine::Quaternion from,
                                         engine::Quaternion to, Settings settings = nullptr);
  // Local scale from -> to. Absent settings: new ones.
  static engine::IEnumerator ScaleLocal(engine::Ref<engine::Transform> t, engine::Vector3 from,
                                        engine::Vector3 to, Settings settings = nullptr);
  // Local scale from zero to the local scale t has now. Absent settings: new ones.
  static engine::IEnumerator ScaleFromZero(engine::Ref<engine::Transform> t,
                                           Settings settings = nullptr);
  // Local scale from the first-step scale to zero, then that scale back. Absent settings: new ones.
  static engine::IEnumerator ScaleToZeroAndRestore(engine::Ref<engine::Transform> t,
                                                   Settings settings = nullptr);

  // Slides of a UI element from or to just beyond a screen edge, computed now in world space
  // (screen pixels for a screen-space canvas). t must have a parent. Slide-ins end where the
  // element stands now (absent settings: QuadOut, 0.4 s); slide-outs return the element to where
  // it stood at their first step (absent settings: QuadIn, 0.4 s). Right and top need the
  // rendering display size of the element's canvas, in the same units.
  static engine::IEnumerator SlideInFromLeft(engine::Ref<engine::RectTransform> t,
                                             Settings settings = nullptr);
  static engine::IEnumerator SlideInFromBottom(engine::Ref<engine::RectTransform> t,
                                               Settings settings = nullptr);
  static engine::IEnumerator SlideInFromRight(engine::Ref<engine::RectTransform> t,
                                              engine::Vector2 displaySize,
                                              Settings settings = nullptr);
  static engine::IEnumerator SlideInFromTop(engine::Ref<engine::RectTransform> t,
                                            engine::Vector2 displaySize,
                                            Settings settings = nullptr);
  static engine::IEnumerator SlideOutToLeft(engine::Ref<engine::RectTransform> t,
                                            Settings settings = nullptr);
  static engine::IEnumerator SlideOutToBottom(engine::Ref<engine::RectTransform> t,
                                              Settings settings = nullptr);
  static engine::IEnumerator SlideOutToRight(engine::Ref<engine::RectTransform> t,
                                             engine::Vector2 displaySize,
                                             Settings settings = nullptr);
  static engine::IEnumerator SlideOutToTop(engine::Ref<engine::RectTransform> t,
                                           engine::Vector2 displaySize,
                                           Settings settings = nullptr);

  // Alpha of g's colour from -> to over `durationSeconds`, with a fixed quadratic ease-in
  // (from + (to - from) * p^2).
  static engine::IEnumerator FadeAlpha(engine::Ref<engine::Graphic> g, float fromAlpha,
                                       float toAlpha, float durationSeconds);
  // FadeAlpha from 0 to the alpha g has now.
  static engine::IEnumerator FadeIn(engine::Ref<engine::Graphic> g, float durationSeconds);
  // Fades from the first-step alpha to 0, then puts that alpha back as soon as the fade has ended.
  static engine::IEnumerator FadeOutAndRestore(engine::Ref<engine::Graphic> g,
                                               float durationSeconds);
  // Sets g's alpha at once, keeping red, green and blue.
  static void SetAlpha(const engine::Ref<engine::Graphic>& g, float alpha);

  // Progress routine on the sum of frame deltas (Time::deltaTime): each step while the duration
  // is not reached it adds the frame's delta and reports clamp(elapsed / duration, 0, 1); then it
  // reports 1 and ends. A missing callback throws ArgumentMissingError at the first step.
  static engine::IEnumerator AnimateRoutine(std::function<void(float)> callback,
                                            float durationSeconds);
  // Starts AnimateRoutine on the host; the first report has happened when this returns.
  // Throws ArgumentMissingError for a missing or destroyed host.
  static engine::Coroutine Animate(const engine::Ref<engine::MonoBehaviour>& host,
                                   std::function<void(float)> callback, float durationSeconds);
};

}  // namespace appweave
