/*
 * Drives tween coroutines by hand on a virtual clock and compares the animated values between
 * frames. Starting a coroutine runs its first step at once, so the start value can be checked
 * before a frame has passed; Frames then advances the clock by a number of equal steps. Most tween
 * functions only build a coroutine that the test's host must start, while Animate takes the host
 * and starts itself. The tests check the start, the middle and the end, where the last step writes
 * the final or restored value itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/Errors.h"
#include "app/foundation/TweenUtil.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/foundation/EngineTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Four of these frames add up to exactly 0.5 s, so a tween of that length ends on the fourth frame
// with no rounding left over.
constexpr double kFrame = 0.125;    // exact on the virtual clock
constexpr float kPosition = 1e-5f;  // position tolerance, scene units
constexpr float kRotation = 1e-5f;  // quaternion component tolerance

// The label names the checkpoint, because a failure inside this helper reports the helper's own
// line.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kPosition) << what;
  EXPECT_NEAR(actual.y, expected.y, kPosition) << what;
  EXPECT_NEAR(actual.z, expected.z, kPosition) << what;
}

class TweenUtilTest : public test_support::EngineTest {
 protected:
  engine::Ref<engine::Transform> NewTarget(const char* name = "target") {
    return engine::GameObject::Create(name)->transform();
  }
  const Vector3 a_{1, 2, 3};
  const Vector3 b_{5, -2, 7};
};

TEST_F(TweenUtilTest, TransformTweensWriteFromFirstAndExactlyToLast) {
  struct Case {
    const char* name;
    // Building is delayed until the loop, so that each row gets a tween for a new target; read
    // then picks the property that the tween writes.
    std::function<engine::IEnumerator(engine::Ref<engine::Transform>)> make;
    std::function<Vector3(const engine::Ref<engine::Transform>&)> read;
    Vector3 from, to;
  };
  const Vector3 a(1, 2, 3), b(5, -2, 7);
  // With this easing, progress equals the fraction of time passed, so half the time gives the
  // midpoint.
  const auto linear = TweenSettings::Make([](float t) { return t; }, 0.5f);
  const Case cases[] = {
      {"move", [&](auto t) { return TweenUtil::MoveLocal(t, a, b, linear); },
       [](const auto& t) { return t->localPosition(); }, a, b},
      {"scale", [&](auto t) { return TweenUtil::ScaleLocal(t, a, b, linear); },
       [](const auto& t) { return t->localScale(); }, a, b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = NewTarget();
    const engine::Coroutine handle = host_->StartCoroutine(c.make(target));
    // No frame has run yet: the start call itself wrote this value.
    ExpectNear(c.read(target), c.from, "first step");
    Frames(2, kFrame);
    // 0.25 s of 0.5 s have passed, so the value is (1, 2, 3) + (4, -4, 4) * 0.5 = (3, 0, 5).
    ExpectNear(c.read(target), c.from + (c.to - c.from) * 0.5f, "half way");
    EXPECT_FALSE(handle.IsFinished());
    Frames(2, kFrame);  // 0.5 s have passed: the last step writes exactly the to value
    // Compared exactly, since an interpolated last step could miss the target by a rounding error.
    EXPECT_EQ(c.read(target).x, c.to.x);
    EXPECT_EQ(c.read(target).y, c.to.y);
    EXPECT_EQ(c.read(target).z, c.to.z);
    EXPECT_TRUE(handle.IsFinished());
  }
}

TEST_F(TweenUtilTest, DefaultSettingsEaseOverPointFourSeconds) {
  auto target = NewTarget();
  target->SetLocalPosition(Vector3(10, 0, 0));
  // MoveLocalFrom ends where the element stands now, with QuadOut by default.
  const engine::Coroutine handle =
      host_->StartCoroutine(TweenUtil::MoveLocalFrom(target, Vector3(0, 0, 0)));
  // The first step has now overwritten the position, so the end at x = 10 can only be right if it
  // was read before that.
  ExpectNear(target->localPosition(), Vector3(0, 0, 0), "start");
  // Half of the 0.4 s default. A quadratic ease-out gives 1 - 0.5 * 0.5 = 0.75 there, so x is
  // about 7.5.
  Frames(1, 0.2);
  ExpectNear(target->localPosition(), Vector3(10 * Easing::QuadOut(0.5f), 0, 0),
             "QuadOut at half time");
  Frames(1, 0.2);
  ExpectNear(target->localPosition(), Vector3(10, 0, 0), "end");
  EXPECT_TRUE(handle.IsFinished());

  auto zeroDuration = NewTarget();
  host_->StartCoroutine(
      TweenUtil::MoveLocal(zeroDuration, a_, b_, TweenSettings::Make(&Easing::QuadIn, 0.0f)));
  // No frame runs in between, so the start call has to finish the whole tween.
  ExpectNear(zeroDuration->localPosition(), b_, "a zero duration writes the to value at once");
}

TEST_F(TweenUtilTest, RotateWorldEndsAtTheWorldRotationUnderARotatedParent) {
  auto parent = NewTarget("parent");
  // Turning the parent makes local and world rotation differ, so writing the target as a local
  // rotation would fail.
  parent->SetRotation(Quaternion::Euler(0, 90, 0));
  auto child = NewTarget("child");
  child->SetParent(parent);
  const Quaternion to = Quaternion::Euler(30, 10, 0);
  host_->StartCoroutine(TweenUtil::RotateWorld(child, Quaternion::identity, to));
  // 0.5 s in total, which is past the 0.4 s default duration.
  Frames(4, kFrame);
  const Quaternion world = child->rotation();
  // A quaternion and its negation describe the same rotation. The sign of the dot product picks
  // the matching form before the components are compared.
  const float sign =
      (world.w * to.w + world.x * to.x + world.y * to.y + world.z * to.z) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(world.x * sign, to.x, kRotation);
  EXPECT_NEAR(world.y * sign, to.y, kRotation);
  EXPECT_NEAR(world.z * sign, to.z, kRotation);
  EXPECT_NEAR(world.w * sign, to.w, kRotation);
}

TEST_F(TweenUtilTest, OutAndBackRestoresTheFirstStepValueWhenItEnds) {
  auto target = NewTarget();
  target->SetLocalScale(Vector3(2, 2, 2));
  const engine::Coroutine handle = host_->StartCoroutine(TweenUtil::ScaleToZeroAndRestore(target));
  // At 0.25 s of 0.4 s the scale must lie strictly between full size and zero.
  Frames(2, kFrame);
  EXPECT_LT(target->localScale().x, 2.0f);
  EXPECT_GT(target->localScale().x, 0.0f);
  Frames(2, kFrame);  // 0.4 s default duration reached at 0.5 s
  EXPECT_TRUE(handle.IsFinished());
  ExpectNear(target->localScale(), Vector3(2, 2, 2), "restored");
}

TEST_F(TweenUtilTest, SlideOutToLeftMovesOffScreenAndComesBack) {
  auto canvas = NewTarget("canvas");
  auto element = engine::GameObject::Create("element");
  // The canvas stays at the origin with scale 1, so the element's local position can be read as a
  // screen position.
  element->transform()->SetParent(canvas);
  element->transform()->SetLocalPosition(Vector3(300, 200, 0));
  auto rect = element->AddComponent<engine::RectTransform>();  // rectangle (0, 0, 100, 100)
  std::vector<float> xs;
  const engine::Coroutine handle = host_->StartCoroutine(
      TweenUtil::SlideOutToLeft(rect, TweenSettings::Make([](float t) { return t; }, 0.5f)));
  for (int frame = 0; frame < 4; ++frame) {
    // Sampled before the frame runs, so xs[i] belongs to time i * 0.125 s and xs[2] to the
    // half-way point.
    xs.push_back(element->transform()->localPosition().x);
    Frames(1, kFrame);
  }
  // The right edge (x 400) lands on x = 0, so the pivot travels to 300 - 400.
  EXPECT_NEAR(xs[0], 300.0f, kPosition);
  // The trip from 300 to -100 is 400 long, and half of it is 200.
  EXPECT_NEAR(xs[2], 300.0f - 200.0f, kPosition);
  EXPECT_TRUE(handle.IsFinished());
  // The end of the slide puts the element back instead of leaving it off screen.
  ExpectNear(element->transform()->localPosition(), Vector3(300, 200, 0), "back home");
}

TEST_F(TweenUtilTest, SlidesTravelBetweenHomeAndJustBeyondEachScreenEdge) {
  // Element rectangle 100 x 100 with its pivot at the bottom-left, standing at (300, 200) on a
  // 1920 x 1080 display.
  const engine::Vector2 display(1920, 1080);
  const Vector3 home(300, 200, 0);
  using Slide =
      std::function<engine::IEnumerator(engine::Ref<engine::RectTransform>, TweenUtil::Settings)>;
  struct Case {
    const char* name;
    Slide slide;
    // Tells whether offScreen is where the slide starts or where it heads.
    bool in;
    Vector3 offScreen;
  };
  // The pivot is the bottom-left corner, so going out at the left or bottom needs one element size
  // below zero, which is -100, while the right and top edges need the display size itself, 1920 or
  // 1080. Only those two directions take the display as an argument.
  const Case cases[] = {
      {"in from left",
       [&](auto t, auto s) { return TweenUtil::SlideInFromLeft(t, s); },
       true,
       {-100, 200, 0}},
      {"in from right",
       [&](auto t, auto s) { return TweenUtil::SlideInFromRight(t, display, s); },
       true,
       {1920, 200, 0}},
      {"in from top",
       [&](auto t, auto s) { return TweenUtil::SlideInFromTop(t, display, s); },
       true,
       {300, 1080, 0}},
      {"in from bottom",
       [&](auto t, auto s) { return TweenUtil::SlideInFromBottom(t, s); },
       true,
       {300, -100, 0}},
      {"out to left",
       [&](auto t, auto s) { return TweenUtil::SlideOutToLeft(t, s); },
       false,
       {-100, 200, 0}},
      {"out to right",
       [&](auto t, auto s) { return TweenUtil::SlideOutToRight(t, display, s); },
       false,
       {1920, 200, 0}},
      {"out to top",
       [&](auto t, auto s) { return TweenUtil::SlideOutToTop(t, display, s); },
       false,
       {300, 1080, 0}},
      {"out to bottom",
       [&](auto t, auto s) { return TweenUtil::SlideOutToBottom(t, s); },
       false,
       {300, -100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = NewTarget("canvas");
    auto element = engine::GameObject::Create("element");
    element->transform()->SetParent(canvas);
    element->transform()->SetLocalPosition(home);
    auto rect = element->AddComponent<engine::RectTransform>();
    const engine::Coroutine handle =
        host_->StartCoroutine(c.slide(rect, TweenSettings::Make([](float t) { return t; }, 0.5f)));
    const Vector3 start = c.in ? c.offScreen : home;
    const Vector3 end = c.in ? home : c.offScreen;
    ExpectNear(element->transform()->localPosition(), start, "first step");
    Frames(2, kFrame);
    // For the slide in from the right this is x = 1920 + (300 - 1920) * 0.5 = 1110.
    ExpectNear(element->transform()->localPosition(), start + (end - start) * 0.5f, "half way");
    Frames(2, kFrame);
    EXPECT_TRUE(handle.IsFinished());
    // Home is the final position for both kinds: slides in arrive there, and slides out are put
    // back there by their last step.
    ExpectNear(element->transform()->localPosition(), home, "final");
  }
}

TEST_F(TweenUtilTest, DestroyedTargetEndsTheTweenWithoutTouchingIt) {
  auto target = NewTarget();
  const engine::Coroutine handle = host_->StartCoroutine(TweenUtil::MoveLocal(target, a_, b_));
  engine::Object::DestroyImmediate(target->gameObject());
  // One frame is only 0.125 s of the 0.4 s default, so the tween ends here because its target is
  // gone and not because its time is up.
  Frames(1, kFrame);
  EXPECT_TRUE(handle.IsFinished());

  engine::LogCapture log;  // a missing target fails at the first step
  // The error inside the coroutine goes to the log and does not reach the caller, and the handle
  // comes back already finished.
  EXPECT_TRUE(host_->StartCoroutine(TweenUtil::MoveLocal(nullptr, a_, b_)).IsFinished());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
}

TEST_F(TweenUtilTest, FromZeroAndFadeInEndAtTheValueReadWhenMade) {
  auto target = NewTarget();
  target->SetLocalScale(Vector3(2, 3, 4));
  // The end value (2, 3, 4) has to be read before the first step writes zero.
  const engine::Coroutine scale = host_->StartCoroutine(TweenUtil::ScaleFromZero(target));
  ExpectNear(target->localScale(), Vector3(0, 0, 0), "scale at the first step");

  auto graphic = engine::GameObject::Create("graphic")->AddComponent<engine::Graphic>();
  graphic->SetColor(engine::Color(1, 1, 1, 0.6f));
  const engine::Coroutine fade = host_->StartCoroutine(TweenUtil::FadeIn(graphic, 0.25f));
  EXPECT_EQ(graphic->color().a, 0.0f);

  const Quaternion to = Quaternion::Euler(0, 45, 0);
  // Shares its target with the scale tween, which is fine because the two write different
  // properties.
  const engine::Coroutine rotate = host_->StartCoroutine(TweenUtil::RotateLocal(
      target, Quaternion::identity, to, TweenSettings::Make(&Easing::QuadIn, 0.25f)));
  // Covers both the 0.4 s default and the two 0.25 s durations, so one wait finishes the three
  // tweens.
  Frames(4, kFrame);
  EXPECT_TRUE(scale.IsFinished() && fade.IsFinished() && rotate.IsFinished());
  EXPECT_EQ(target->localScale().y, 3.0f);
  EXPECT_EQ(graphic->color().a, 0.6f);
  EXPECT_EQ(target->localRotation().y, to.y);
  EXPECT_EQ(target->localRotation().w, to.w);
}

TEST_F(TweenUtilTest, FadesUseAQuadraticEaseInAndRestore) {
  auto graphic = engine::GameObject::Create("graphic")->AddComponent<engine::Graphic>();
  graphic->SetColor(engine::Color(0.2f, 0.4f, 0.6f, 0.8f));
  host_->StartCoroutine(TweenUtil::FadeAlpha(graphic, 0.0f, 1.0f, 1.0f));
  Frames(4, kFrame);
  // Half of the 1 s duration has passed, and the ease-in squares it: 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(graphic->color().a, 0.25f, 1e-6f);
  EXPECT_EQ(graphic->color().r, 0.2f);  // colour channels stay
  Frames(4, kFrame);
  EXPECT_EQ(graphic->color().a, 1.0f);

  // The first fade left alpha at 1, so the colour is set again to give the second fade a known
  // start of 0.8.
  graphic->SetColor(engine::Color(0.2f, 0.4f, 0.6f, 0.8f));
  std::vector<float> alphas;
  const engine::Coroutine handle =
      host_->StartCoroutine(TweenUtil::FadeOutAndRestore(graphic, 0.5f));
  // The frame limit makes a fade that does not end fail the test instead of hanging it. Stopping
  // as soon as the handle is finished keeps the restored alpha out of the list, where it would
  // break the strictly falling order checked below.
  for (int frame = 0; frame < 6 && !handle.IsFinished(); ++frame) {
    alphas.push_back(graphic->color().a);
    Frames(1, kFrame);
  }
  EXPECT_TRUE(handle.IsFinished());
  EXPECT_FLOAT_EQ(alphas.front(), 0.8f);
  for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_LT(alphas[i], alphas[i - 1]);
  EXPECT_FLOAT_EQ(graphic->color().a, 0.8f);
}

TEST_F(TweenUtilTest, AnimateSumsFrameDeltasAndEndsWithOne) {
  Frames(1, kFrame);  // so that the start call sees a frame delta
  std::vector<float> reports;
  // Progress is the sum of frame deltas over the duration. The frame run above left a delta of
  // 0.125 s, so the start call already reports 0.125 / 0.5 = 0.25.
  const engine::Coroutine handle = TweenUtil::Animate(
      host_, [&](float p) { reports.push_back(p); }, 0.5f);
  EXPECT_EQ(reports, (std::vector<float>{0.25f}));  // the first report is already one delta in
  Frames(5, kFrame);
  // The value 1 appears twice: once when the deltas reach the full duration, and once more as the
  // closing report one frame later. The fifth frame adds nothing.
  EXPECT_EQ(reports, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
  EXPECT_TRUE(handle.IsFinished());

  reports.clear();
  TweenUtil::Animate(
      host_, [&](float p) { reports.push_back(p); }, 0.0f);
  // With no duration there is a single report of 1, made during the start call.
  EXPECT_EQ(reports, (std::vector<float>{1.0f}));

  // A missing host throws straight to the caller, unlike a missing tween target, which is only
  // logged once the coroutine runs.
  EXPECT_THROW(TweenUtil::Animate(
                   nullptr, [](float) {}, 1.0f),
               ArgumentMissingError);
}

}  // namespace
}  // namespace appweave
