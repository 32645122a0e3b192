/*
 * Tests how a hand target is pulled into the arm's reach and corrected against the torso and
 * pelvis fields, together with the cubic ramp, the log limiter and the wireframe drawing used
 * along the way. The fixture builds a rig, and tests use either its right-arm solver or one made
 * from fields of their own. After a Solve they read LastContext, which holds the intermediate
 * values, to make sure the intended case was reached before judging the result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/ArmClearanceSolver.h"
#include "app/ik/ClearanceDebugDrawing.h"
#include "app/ik/ClearanceRamp.h"
#include "app/ik/IkRigBuilder.h"
#include "app/ik/LogRateLimiter.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/render/Gizmos.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::GizmoCommand;
using engine::Gizmos;
using engine::Matrix4x4;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;

// Position tolerance, a tenth of a millimetre.
constexpr float kMetres = 1e-4f;

// Gizmo drawing on for one test, with an empty recorder.
class ScopedGizmos {
 public:
  ScopedGizmos() {
    Gizmos::Clear();
    Gizmos::SetDrawingEnabled(true);
  }
  // Runs even when an ASSERT leaves the test early, so drawing never stays on for the next test.
  ~ScopedGizmos() {
    Gizmos::SetDrawingEnabled(false);
    Gizmos::Clear();
  }
};

// A field with its zero set on the plane y = level (negative above it when inverted).
class LevelField final : public IPointField {
 public:
  // A sign of 1 gives the height above the level, -1 flips it, and 0 makes the field zero
  // everywhere, which one test below relies on.
  LevelField(float level, float sign) : level_(level), sign_(sign) {}
  float Evaluate(Vector3 p) const override { return sign_ * (p.y - level_); }

 private:
  float level_;
  float sign_;
};

class ArmClearanceTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    f_ = test_support::BuildIkRigFixture(0.2f);
    builder_ = &*f_.rig->Builder();
    hipsBind_ = builder_->HipsBindMatrix();
    // The rest pose of the spine relative to the hips. Passed to Solve with identity hips, it
    // stands for an unbent body.
    restSpine3_ = hipsBind_.inverse() * builder_->Spine3BindMatrix();
  }

  // A solver over the right arm's reach with its own fields.
  std::unique_ptr<ArmClearanceSolver> Solver(bool side, PointFieldPtr torso, PointFieldPtr pelvis) {
    // Only the side flag and the two fields differ between callers; the reach and the bind poses
    // come from the fixture's rig.
    return std::make_unique<ArmClearanceSolver>(std::make_shared<SideFlag>(SideFlag{side}), std::move(torso),
                                                std::move(pelvis), builder_->RightReach(), 0.05f, hipsBind_,
                                                builder_->Spine3BindMatrix());
  }

  test_support::IkRigFixture f_;
  // Points into the rig held by f_, so it is valid only as long as that member is.
  IkRigBuilder* builder_ = nullptr;
  Matrix4x4 hipsBind_;
  Matrix4x4 restSpine3_;
};

TEST_F(ArmClearanceTest, DeepInsideTheTorsoTheCorrectedPointIsReturned) {
  ArmClearanceSolver& solver = *builder_->RightClearance();
  // Identity hips and the rest spine: the spine model maps every point to itself.
  const Vector3 target{0.06f, 0.24f, 0.07f};
  const Vector3 result = solver.Solve(target, Matrix4x4::identity, restSpine3_);
  const ClearanceContext& c = solver.LastContext();
  // Guards the premise: if the rig changed and this point were no longer deep inside, the checks
  // below would be testing another case.
  ASSERT_LE(c.bodyValue, -0.2f);
  // The target is within reach, so clamping must not move it.
  EXPECT_TRUE(Near(c.clamped, target, kMetres));
  EXPECT_TRUE(c.solve.Converged);
  EXPECT_EQ(c.solve.Iterations, 0) << "the solver converges on its initial guess";
  EXPECT_TRUE(Near(result, c.corrected, kMetres));
  EXPECT_TRUE(solver.DebugActions().empty()) << "gizmo drawing is off";
}

TEST_F(ArmClearanceTest, PathStartOutsideTheTorsoReturnsTheTargetAndStillRecordsDrawings) {
  const ScopedGizmos gizmos;
  ArmClearanceSolver& solver = *builder_->RightClearance();
  const Vector3 target{0.2f, -0.05f, 0.02f};
  const Vector3 result = solver.Solve(target, Matrix4x4::identity, restSpine3_);
  EXPECT_GE(solver.LastContext().bodyValue, 0.0f);
  // Compared exactly: outside the torso the target is to be passed through, not recomputed.
  EXPECT_EQ(result, target);
  const DebugActionList& actions = solver.DebugActions();
  ASSERT_GE(actions.size(), 2u);
  // Solve stores its drawings as callables; the recorder gets commands only when they are run, so
  // this comes before reading them.
  for (const DebugAction& action : actions) action();
  // The wireframes come first (yellow reach), the markers last (the result sphere).
  const auto& commands = Gizmos::Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_FLOAT_EQ(commands.front().color.g, 0.92156863f);
  EXPECT_EQ(commands.back().kind, GizmoCommand::Kind::Sphere);
  EXPECT_TRUE(Near(commands.back().a, target));
  EXPECT_EQ(commands.back().matrix, Matrix4x4::identity);
}

TEST_F(ArmClearanceTest, TargetOutOfReachIsPulledOntoTheReachSphere) {
  ArmClearanceSolver& solver = *builder_->RightClearance();
  solver.Solve({2.0f, 0.45f, 0.0f}, Matrix4x4::identity, restSpine3_);
  const Ellipsoid& reach = *builder_->RightReach();
  // The target lies far out along x at the height of the reach centre, so the clamped point is
  // expected one RadiusX away from that centre.
  EXPECT_NEAR((solver.LastContext().clamped - reach.Center()).magnitude(), reach.RadiusX(), kMetres);
}

TEST_F(ArmClearanceTest, EmptyRemapSpansKeepThePointsOwnParameter) {
  // Fields negative above the reach centre's height (0.45 m) and zero on it: the torso and
  // pelvis crossings both fall on the path's exit, so sExit == vTorso == wPelvis.
  const auto level = std::make_shared<LevelField>(0.45f, -1.0f);
  for (const bool side : {true, false}) {
    const auto solver = Solver(side, level, level);
    // At height 0.6 the inverted field gives -(0.6 - 0.45) = -0.15, which counts as inside and
    // keeps Solve from returning the target early.
    const Vector3 target{0.05f, 0.6f, 0.05f};
    const Vector3 result = solver->Solve(target, Matrix4x4::identity, restSpine3_);
    const ClearanceContext& c = solver->LastContext();
    ASSERT_LT(c.bodyValue, 0.0f);
    ASSERT_TRUE(c.torsoFound && c.pelvisFound);
    EXPECT_EQ(c.torsoCrossing, c.pathExit) << side;
    EXPECT_EQ(c.pelvisCrossing, c.pathExit) << side;
    // When crossing and exit coincide, the span to remap over has no length, and dividing by it
    // would give NaN or infinity. The parameter must come through unchanged on both sides.
    EXPECT_FLOAT_EQ(c.remapped, c.pathParameter) << side;
    EXPECT_TRUE(std::isfinite(result.x) && std::isfinite(result.y) && std::isfinite(result.z)) << side;
    EXPECT_TRUE(Near(result, target, 1e-3f)) << side;
  }
}

TEST_F(ArmClearanceTest, PelvisCrossingAtThePathStartLogsOnceInAWhile) {
  // A hand straight above the hip joint: the path start is the point itself (no direction), the
  // pelvis field is zero there, so wPelvis = u = 0 on the cubic ramp's side.
  const auto solver = Solver(false, builder_->Torso(), std::make_shared<LevelField>(0.3f, 0.0f));
  engine::LogCapture log;
  // Five solves in quick succession meet the same condition; each must still give a finite point
  // while the log gets one line.
  for (int i = 0; i < 5; ++i) {
    const Vector3 result = solver->Solve({0.0f, 0.3f, 0.0f}, Matrix4x4::identity, restSpine3_);
    EXPECT_TRUE(std::isfinite(result.y));
    EXPECT_FLOAT_EQ(solver->LastContext().remapped, 0.0f);
  }
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << "repeats within 10 s are counted, not logged";
}

TEST(LogRateLimiter, FirstLineThenOnePerIntervalWithTheSuppressedCount) {
  LogRateLimiter limiter(10.0);
  std::string line;
  EXPECT_TRUE(limiter.Admit(0.0, "bad", line));
  EXPECT_EQ(line, "bad");
  // Lines at 1.0 and 9.9 fall inside the 10 second interval and are only counted. At 10.0 exactly
  // the interval is over, so the line passes and reports those 2.
  EXPECT_FALSE(limiter.Admit(1.0, "bad", line));
  EXPECT_FALSE(limiter.Admit(9.9, "bad", line));
  EXPECT_TRUE(limiter.Admit(10.0, "bad", line));
  EXPECT_EQ(line, "bad (2 similar lines suppressed)");
  // Nothing was held back since the last line, so the count has started afresh and no suffix
  // appears.
  EXPECT_TRUE(limiter.Admit(25.0, "bad", line));
  EXPECT_EQ(line, "bad");
}

TEST(ClearanceRamp, CubicFromZeroToHeightWithTheGivenEndSlope) {
  // The arguments are position, width, height and end slope: the curve runs from 0 at position 0
  // to the height at the full width.
  EXPECT_FLOAT_EQ(ClearanceRamp::Value(0.0f, 0.4f, 0.3f, 1.2f), 0.0f);
  EXPECT_FLOAT_EQ(ClearanceRamp::Value(0.4f, 0.4f, 0.3f, 1.2f), 0.3f);
  EXPECT_FLOAT_EQ(ClearanceRamp::Value(-1.0f, 0.4f, 0.3f, 1.2f), 0.0f) << "clamped below";
  EXPECT_FLOAT_EQ(ClearanceRamp::Slope(0.0f, 0.4f, 0.3f, 1.2f), 0.0f);
  EXPECT_NEAR(ClearanceRamp::Slope(0.4f, 0.4f, 0.3f, 1.2f), 1.2f, 1e-5f);
  struct Case {
    float width, height, slope;
    bool monotone;
    float limited;
  };
  // A cubic that starts flat stays monotone while its end slope lies between 0 and three times the
  // secant. Here 0.3 / 0.4 = 0.75, so the limit is 2.25, and a negative height mirrors the range.
  // With zero height only slope 0 fits; with zero width nothing counts as monotone and the limit
  // is 0.
  const Case cases[] = {
      {0.4f, 0.3f, 1.2f, true, 1.2f},    // secant 0.75: slope within [0, 2.25]
      {0.4f, 0.3f, 3.0f, false, 2.25f},  // too steep
      {0.4f, 0.3f, -1.0f, false, 0.0f},  // against the secant
      {0.4f, -0.3f, -1.0f, true, -1.0f}, {0.4f, -0.3f, -5.0f, false, -2.25f}, {0.4f, 0.0f, 0.0f, true, 0.0f},
      {0.4f, 0.0f, 0.5f, false, 0.0f},   {0.0f, 0.3f, 1.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClearanceRamp::IsMonotone(c.width, c.height, c.slope), c.monotone) << c.height << " " << c.slope;
    EXPECT_FLOAT_EQ(ClearanceRamp::LimitSlope(c.width, c.height, c.slope), c.limited) << c.height << " " << c.slope;
  }
  engine::LogCapture log;
  // A zero or negative width gives 0 instead of a division by it, and both calls together may log
  // one line at most.
  EXPECT_EQ(ClearanceRamp::Value(0.1f, 0.0f, 0.3f, 1.0f), 0.0f);
  EXPECT_EQ(ClearanceRamp::Slope(0.1f, -1.0f, 0.3f, 1.0f), 0.0f);
  EXPECT_LE(log.Count(engine::LogType::Error), 1u) << "rate-limited";
}

TEST_F(ArmClearanceTest, ClippedWireframeDrawsOnlyTheChosenHalf) {
  const ScopedGizmos gizmos;
  const Ellipsoid& reach = *builder_->RightReach();
  for (const bool up : {true, false}) {
    // Emptied on each pass, so that the loop below sees only the half just drawn.
    Gizmos::Clear();
    DrawEllipsoidWire(reach, true, 1, up);
    ASSERT_FALSE(Gizmos::Commands().empty());
    for (const GizmoCommand& c : Gizmos::Commands()) {
      for (const Vector3 p : {c.a, c.b}) {
        // Both ends of each segment are taken back to the ellipsoid's own space, where axis 1 is y
        // and the cut is at y = 0. The slack of 1e-6 allows for ends lying on the cut itself.
        const float h = reach.WorldToLocal().MultiplyPoint3x4(p).y;
        EXPECT_TRUE(up ? h >= -1e-6f : h <= 1e-6f);
      }
    }
  }
  Gizmos::Clear();
  // With clipping off the full wireframe is drawn: 27 * 50 = 1350 segments.
  DrawEllipsoidWire(reach, false, -1, false);
  EXPECT_EQ(Gizmos::Commands().size(), 27u * 50u) << "27 rings of 50 segments";
}

}  // namespace
}  // namespace appweave
