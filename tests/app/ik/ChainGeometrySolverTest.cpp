/*
 * Checks the damped least-squares fit that bends a finger or thumb chain within its joint limits
 * while keeping its points near those of the incoming pose. Incoming rotations become the target,
 * clamped copies of them become the starting guess, and the solver then steps five parameters:
 * root flexion, spread and twist, then the middle and distal bends. The host picks the chains of
 * one hand, runs the solver on them, writes the output rotations and appends the written bones to
 * a list. Some tests go through the host, others drive the solver's public fields directly to look
 * at a single step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/foundation/Errors.h"
#include "app/ik/ChainGeometryMath.h"
#include "app/ik/ChainGeometrySolver.h"
#include "app/ik/ChainGeometrySolverHost.h"
#include "tests/app/ik/HandFitTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using CGM = ChainGeometryMath;
using P = ChainGeometryParams;
using test_support::BuildHumanoidHandModel;
using test_support::CurledHands;
using test_support::Near;
using test_support::SameRotation;

constexpr float kAngleTolerance = 1e-3f;  // degrees
constexpr int32_t kLeftIndex = 35;
constexpr int32_t kRightIndex = 16;

// Compares the stored bytes, so q and -q differ here although they are the same rotation. This is
// what shows that a converged chain is handed back as it came in, not rebuilt from angles.
bool BitEqual(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

// The finger chain of root h as (root, middle, distal) bones.
struct Chain {
  int32_t root, middle, distal;
};
// The children lie in one flat list, two per finger: finger 1 has its middle bone at index 2 and
// its distal bone at index 3.
Chain FingerChain(const HandChainModel& model, bool right, size_t finger) {
  return {model.GetFingerRoots(right)[finger], model.GetFingerChildren(right)[2 * finger],
          model.GetFingerChildren(right)[2 * finger + 1]};
}

// Runs both poses through the same bone shape and measures the gap between their third points, the
// fingertips. Only the three rotations of the chain matter, so the result is free of the hand's
// place in the world.
float TipError(const FingerChainShape& shape, const std::vector<Quaternion>& target, const std::vector<Quaternion>& pose,
               Chain c) {
  ChainGeometrySolver::Points3 a{};
  ChainGeometrySolver::Points3 b{};
  ChainGeometrySolver::FingerPointsFromRotations(shape, target[c.root], target[c.middle], target[c.distal], a);
  ChainGeometrySolver::FingerPointsFromRotations(shape, pose[c.root], pose[c.middle], pose[c.distal], b);
  return (a[2] - b[2]).magnitude();
}

TEST(ChainGeometrySolverHost, CholeskyFactorsAndSolvesASymmetricSystem) {
  ChainGeometrySolverHost::Matrix5 a{};
  // Only the lower triangle is filled in; the upper half stays zero because the factoring works
  // from the entries on and below the diagonal.
  a[0] = {4.0, 0, 0, 0, 0};
  a[1] = {2.0, 5.0, 0, 0, 0};
  a[2] = {-2.0, 1.0, 6.0, 0, 0};
  std::array<double, 5> d{};
  ASSERT_TRUE(ChainGeometrySolverHost::CholeskyFactor(a, 3, d));
  EXPECT_EQ(d[1], 5.0) << "the diagonal is saved before factoring";
  // The factor replaces the matrix in place: the first entry becomes sqrt(4) = 2 and the one below
  // it 2 / 2 = 1. The saved diagonal is then the only copy of those original values.
  EXPECT_DOUBLE_EQ(a[0][0], 2.0);
  EXPECT_DOUBLE_EQ(a[1][0], 1.0);
  // [[4,2,-2],[2,5,1],[-2,1,6]] x = b with x = (1, -1, 2).
  std::array<double, 5> b{4.0 - 2.0 - 4.0, 2.0 - 5.0 + 2.0, -2.0 - 1.0 + 12.0, 0, 0};
  // The right-hand side goes in as (-2, -1, 9) and is overwritten with the solution.
  ChainGeometrySolverHost::CholeskySolve(a, 3, b);
  EXPECT_NEAR(b[0], 1.0, 1e-12);
  EXPECT_NEAR(b[1], -1.0, 1e-12);
  EXPECT_NEAR(b[2], 2.0, 1e-12);

  ChainGeometrySolverHost::Matrix5 singular{};
  singular[0] = {1.0, 0, 0, 0, 0};
  singular[1] = {1.0, 1.0, 0, 0, 0};  // rows (1, 1) and (1, 1)
  // The second pivot is 1 - 1 * 1 = 0, which has no usable square root to divide by, so factoring
  // reports failure. A system of size 0 has no pivot to fail on and succeeds.
  EXPECT_FALSE(ChainGeometrySolverHost::CholeskyFactor(singular, 2, d));
  EXPECT_TRUE(ChainGeometrySolverHost::CholeskyFactor(singular, 0, d));
}

class HandFit : public ::testing::Test {
 protected:
  HandChainModel model_ = BuildHumanoidHandModel();
  ChainGeometrySolverHost host_;
  // The host appends to this list and does not empty it, so a test that counts bones over several
  // solves has to clear it in between.
  std::vector<int32_t> changed_;
};

TEST_F(HandFit, AFingerInsideItsLimitsComesBackBitForBit) {
  const Chain c = FingerChain(model_, false, 0);
  const FingerChainShape& s = model_.GetFingerShape(c.root);
  // A tracked finger: spread beyond its limit (never clamped at the root) and hinge bends inside.
  const Quaternion root = CGM::ComposeRoot(s.RootRest, s.RootDirection, s.RootAxis, 30.0f, 35.0f, 4.0f);
  const Quaternion middle = s.MiddleRest * CGM::AngleAxis(s.MiddleAxis, 45.0f);
  const Quaternion distal = s.DistalRest * CGM::AngleAxis(s.DistalAxis, 20.0f);
  // The bends of 45 and 20 degrees lie inside [-25, 110] and [-15, 80], so clamping changes
  // neither and the guesses stand for the same rotations as the input.
  const auto guesses = CGM::FingerChildGuesses(P::Default, false, middle, s.MiddleRest, model_.GetChainDirection(c.middle),
                                               distal, s.DistalRest, model_.GetChainDirection(c.distal));
  ASSERT_TRUE(SameRotation(guesses.Middle, middle));

  ChainGeometrySolver solver;
  Quaternion outRoot, outMiddle, outDistal;
  // The first three rotations are the pose to reach, the next three the pose to start from. Here
  // they are identical, so the error is already zero and no iteration runs.
  solver.SolveFinger(s, P::Default, false, 2, outRoot, root, guesses.Middle, guesses.Distal, root, guesses.Middle,
                     guesses.Distal, outMiddle, outDistal);
  EXPECT_TRUE(solver.ConvergedAtStart);
  EXPECT_EQ(solver.IterationCount, 0);
  EXPECT_TRUE(BitEqual(outRoot, root));
  EXPECT_TRUE(BitEqual(outMiddle, guesses.Middle));
  EXPECT_TRUE(BitEqual(outDistal, guesses.Distal));

  // Through the host, with the incoming rotations as given.
  std::vector<Quaternion> input = CurledHands(model_, 0.0f, 0.0f, 0.0f);
  input[c.root] = root;
  input[c.middle] = guesses.Middle;
  input[c.distal] = guesses.Distal;
  std::vector<Quaternion> output(input.size(), Quaternion());
  ASSERT_TRUE(host_.SolveChainAt(model_, 0, c.root, input, P::Default, output, changed_));
  EXPECT_TRUE(host_.Solver().ConvergedAtStart);
  EXPECT_TRUE(BitEqual(output[c.root], input[c.root]));
  EXPECT_TRUE(BitEqual(output[c.middle], input[c.middle]));
  EXPECT_TRUE(BitEqual(output[c.distal], input[c.distal]));
}

TEST_F(HandFit, AnOverbentMiddleJointIsClampedAndTheTipPulledBack) {
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "right hand" : "left hand");
    // Bends are mirrored between the hands: curling is positive on the left and negative on the
    // right. Multiplying by the sign lets one set of limits serve both.
    const float sign = right ? -1.0f : 1.0f;
    const Chain c = FingerChain(model_, right, 1);
    const FingerChainShape& s = model_.GetFingerShape(c.root);
    std::vector<Quaternion> input = CurledHands(model_, 10.0f, 20.0f, 20.0f);
    input[c.middle] = s.MiddleRest * CGM::AngleAxis(s.MiddleAxis, sign * 130.0f);

    // The guesses: the middle joint at 110 degrees.
    const auto g = CGM::FingerChildGuesses(P::Default, right, input[c.middle], s.MiddleRest,
                                           model_.GetChainDirection(c.middle), input[c.distal], s.DistalRest,
                                           model_.GetChainDirection(c.distal));
    EXPECT_NEAR(CGM::HingeAngle(g.Middle, s.MiddleRest, s.MiddleAxis), sign * 110.0f, kAngleTolerance);
    // This pose is the input after clamping alone, with 20 of the 130 degrees lost at the middle
    // joint. It is the baseline the fit has to beat.
    std::vector<Quaternion> guessPose = input;
    guessPose[c.middle] = g.Middle;
    guessPose[c.distal] = g.Distal;

    std::vector<Quaternion> output(input.size(), Quaternion::identity);
    ASSERT_TRUE(host_.SolveChainAt(model_, right ? 1 : 0, c.root, input, P::Default.WithIterations(10.0f), output,
                                   changed_));
    EXPECT_FALSE(host_.Solver().ConvergedAtStart);
    EXPECT_LE(sign * CGM::HingeAngle(output[c.middle], s.MiddleRest, s.MiddleAxis), 110.0f + kAngleTolerance);
    EXPECT_LT(TipError(s, input, output, c), TipError(s, input, guessPose, c));
    EXPECT_GT(sign * CGM::DecomposeRoot(output[c.root], s.RootRest, s.RootDirection, s.ChainDirection).Flexion, 10.0f)
        << "the root bends further to make up for the stiff middle joint";
  }
}

TEST_F(HandFit, FittedFingersNeverLeaveTheirLimits) {
  // A fixed seed repeats the same random sequence, so a failing trial can be reproduced. The bend
  // about z spans 150 degrees each way, well past the joint limits, while x and y stay within 45.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> angle(-150.0f, 150.0f);
  const P params = P::Default.WithIterations(20.0f);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Quaternion> input(55, Quaternion::identity);
    for (int32_t bone : SkeletonDefinition::Fingers) {
      input[bone] = Quaternion::Euler(angle(random) * 0.3f, angle(random) * 0.3f, angle(random));
    }
    std::vector<Quaternion> output = input;
    for (const int side : {0, 1}) {
      const bool right = side == 1;
      const float sign = right ? -1.0f : 1.0f;
      changed_.clear();
      host_.SolveAll(model_, side, input, params, output, changed_);
      ASSERT_EQ(changed_.size(), 15u);
      // Covers the four fingers only, as the thumb bends about axes taken from its own plane and
      // has separate limits.
      for (size_t f = 0; f < 4; ++f) {
        const Chain c = FingerChain(model_, right, f);
        const FingerChainShape& s = model_.GetFingerShape(c.root);
        const auto root = CGM::DecomposeRoot(output[c.root], s.RootRest, s.RootDirection, s.ChainDirection);
        // Spread is left out of these checks on purpose: an incoming spread beyond its limit may
        // be kept, as the 35 degree case above shows. The 0.01 allows for rounding when angles are
        // read back from quaternions.
        EXPECT_LE(std::fabs(root.Twist), 15.0f + 0.01f);
        EXPECT_GE(sign * root.Flexion, -45.0f - 0.01f);
        EXPECT_LE(sign * root.Flexion, 90.0f + 0.01f);
        const float middle = sign * CGM::HingeAngle(output[c.middle], s.MiddleRest, s.MiddleAxis);
        const float distal = sign * CGM::HingeAngle(output[c.distal], s.DistalRest, s.DistalAxis);
        EXPECT_TRUE(middle >= -25.0f - 0.01f && middle <= 110.0f + 0.01f) << middle;
        EXPECT_TRUE(distal >= -15.0f - 0.01f && distal <= 80.0f + 0.01f) << distal;
      }
    }
  }
}

TEST_F(HandFit, RejectedStepsRaiseTheDampingUntilTheFitGivesUp) {
  // Every limit closed: each step is clamped to nothing, never lowers the error and is rejected;
  // the damping grows fivefold from 0.001 and passes 1e6 on the thirteenth rejection.
  const P locked = P::Default.WithJointMin(1, 0.0f).WithJointMax(1, 0.0f).WithJointMin(2, 0.0f).WithJointMax(2, 0.0f)
                       .WithJointMin(3, 0.0f).WithJointMax(3, 0.0f).WithSpreadLimit(0.0f).WithTwistLimit(0.0f);
  const Chain c = FingerChain(model_, false, 2);
  const FingerChainShape& s = model_.GetFingerShape(c.root);
  const Quaternion bent = s.MiddleRest * CGM::AngleAxis(s.MiddleAxis, 60.0f);
  ChainGeometrySolver solver;
  Quaternion r, m, d;
  solver.SolveFinger(s, locked, false, 20, r, s.RootRest, bent, s.DistalRest, s.RootRest, s.MiddleRest, s.DistalRest,
                     m, d);
  EXPECT_FALSE(solver.ConvergedAtStart);
  // Twelve rejections bring the damping to about 244 thousand and the thirteenth to about 1.22
  // million. The count stays below the 20 allowed iterations, so it was the damping limit that
  // ended the fit.
  EXPECT_EQ(solver.IterationCount, 13);
  EXPECT_EQ(solver.Params, (ChainGeometrySolver::Params5{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(HandFit, FitWithoutIterationsOnlyEvaluates) {
  ChainGeometrySolver solver;
  solver.FingerShape = model_.GetFingerShape(kLeftIndex);
  solver.Params = {20.0f, 0.0f, 0.0f, 30.0f, 10.0f};
  // All targets sit at the origin, so the bent finger has a known, non-zero error to report.
  solver.Targets = {};
  // With no steps allowed, Fit still has to evaluate the points for the current parameters, since
  // its return value is the sum of squared distances over the three points.
  const float e = solver.Fit(0);
  EXPECT_EQ(solver.IterationCount, 0);
  EXPECT_FLOAT_EQ(e, ChainGeometrySolver::SumSquaredDistance(solver.Points, solver.Targets, 3));
  EXPECT_GT(e, 0.0f);
}

TEST_F(HandFit, ABoundParameterPushedOutwardIsFrozen) {
  ChainGeometrySolver solver;
  solver.FingerShape = model_.GetFingerShape(kLeftIndex);
  // The middle joint's minimum is 0 here, not the default -25, so that the starting pose lies
  // exactly on a bound.
  solver.MinBounds = {-45.0f, -30.0f, -15.0f, 0.0f, -15.0f};
  solver.MaxBounds = {90.0f, 30.0f, 15.0f, 110.0f, 80.0f};
  solver.Params = {20.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // middle joint at its minimum
  // The target bends the middle joint backwards, beyond its minimum; the root may move.
  ChainGeometrySolver::Points3 target{};
  solver.EvaluateFinger({30.0f, 0.0f, 0.0f, -20.0f, 0.0f}, target);
  solver.Targets = target;
  // Runs one iteration by hand in the order the data needs: points for the current parameters,
  // their Jacobian, a damped step, then the trial parameters. Each call works on fields the
  // earlier ones filled.
  solver.EvaluateFinger(solver.Params, solver.Points);
  solver.ComputeJacobian();
  ASSERT_TRUE(solver.SolveStep(5, 3, 0.001));
  EXPECT_EQ(solver.StepVector[3], 0.0) << "the middle joint stays on its bound";
  EXPECT_GT(solver.StepVector[0], 0.0) << "the root flexes toward the target";
  // A frozen parameter keeps its place in the system, with 1 on its diagonal. The matrix can still
  // be factored at full size, and the parameter's step comes out as exactly 0.
  EXPECT_EQ(solver.NormalMatrix[3][3], 1.0);
  EXPECT_GT(solver.ApplyStep(5), 0.0f);
  EXPECT_EQ(solver.TrialParams[3], 0.0f);
}

TEST_F(HandFit, ThumbPlaneNormalsAndAThumbInItsPlaneConverges) {
  // The plane angle of 65 degrees gives (0, -sin 65, cos 65) = (0, -0.9063, 0.4226) on the left;
  // the right hand uses the opposite vector.
  EXPECT_TRUE(Near(ChainGeometrySolverHost::ThumbPlaneNormal(P::Default, false), {0.0f, -0.9063f, 0.4226f}, 1e-4f));
  EXPECT_TRUE(Near(ChainGeometrySolverHost::ThumbPlaneNormal(P::Default, true), {0.0f, 0.9063f, -0.4226f}, 1e-4f));
  const Vector3 axis = ChainGeometrySolverHost::ThumbBendAxis(model_, 33, P::Default, 0);
  EXPECT_NEAR(Vector3::Dot(axis, model_.GetSegmentDirection(33)), 0.0f, 1e-6f);

  // Pure hinge bends about the two plane axes, inside their ranges: converged at the start.
  const ThumbChainShape& s = model_.GetThumbShape(33);
  const Vector3 n = ChainGeometrySolverHost::ThumbPlaneNormal(P::Default, false);
  // Removes the part of the normal that runs along the bone and scales the rest to unit length.
  // The hinge axis is then perpendicular to the bone, so the bend carries no twist.
  const Vector3 km = CGM::RejectNormalized(n, s.MiddleDirection);
  const Vector3 kd = CGM::RejectNormalized(n, s.DistalDirection);
  std::vector<Quaternion> input(55, Quaternion::identity);
  // The root rotation is arbitrary, as the thumb's limits are on its middle and distal joints: 30
  // lies in [0, 90] and 40 in [-35, 90].
  input[32] = Quaternion::Euler(5.0f, 20.0f, -10.0f);
  input[33] = s.MiddleRest * CGM::AngleAxis(km, 30.0f);
  input[34] = s.DistalRest * CGM::AngleAxis(kd, 40.0f);
  std::vector<Quaternion> output(55, Quaternion());
  ASSERT_TRUE(host_.SolveChainAt(model_, 0, 32, input, P::Default, output, changed_));
  EXPECT_TRUE(host_.Solver().ConvergedAtStart);
  EXPECT_TRUE(BitEqual(output[32], input[32]));
  EXPECT_TRUE(SameRotation(output[33], input[33]));
  EXPECT_TRUE(SameRotation(output[34], input[34]));

  // A middle joint bent backwards (-20, range [0, 90]) starts at 0 and never goes negative.
  input[33] = s.MiddleRest * CGM::AngleAxis(km, -20.0f);
  host_.SolveChainAt(model_, 0, 32, input, P::Default.WithIterations(20.0f), output, changed_);
  EXPECT_FALSE(host_.Solver().ConvergedAtStart);
  EXPECT_GE(CGM::HingeAngle(output[33], s.MiddleRest, km), -kAngleTolerance);
}

TEST_F(HandFit, NoIterationsWriteTheGuessesAndListEveryBone) {
  std::vector<Quaternion> input = CurledHands(model_, 120.0f, 130.0f, 100.0f);
  // An iteration setting of 0.5 rounds to the even neighbour 0, so both values must take the path
  // that writes the clamped guesses without fitting.
  for (const float iterations : {0.0f, 0.5f}) {
    // Filling the output with a value the solve does not produce lets the check on bone 5 tell an
    // untouched entry from a written one.
    std::vector<Quaternion> output(55, Quaternion());
    changed_.clear();
    host_.SolveAll(model_, 1, input, P::Default.WithIterations(iterations), output, changed_);
    // The order is fixed: the four fingers, each as root, middle and distal, then the thumb,
    // although its bone numbers are lower.
    EXPECT_EQ(changed_, (std::vector<int32_t>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 13, 14, 15}));
    const Chain c = FingerChain(model_, true, 0);
    const FingerChainShape& s = model_.GetFingerShape(c.root);
    // The input curls of 130 and 120 degrees are cut to the limits 110 and 90, negative because
    // this is the right hand.
    EXPECT_NEAR(CGM::HingeAngle(output[c.middle], s.MiddleRest, s.MiddleAxis), -110.0f, kAngleTolerance);
    EXPECT_NEAR(CGM::DecomposeRoot(output[c.root], s.RootRest, s.RootDirection, s.ChainDirection).Flexion, -90.0f,
                kAngleTolerance);
    EXPECT_EQ(host_.Solver().IterationCount, 0);
    EXPECT_TRUE(BitEqual(output[5], Quaternion())) << "bones of no chain are not written";
  }
  // Twice into the same list appends twice.
  host_.SolveAll(model_, 1, input, P::Default, input, changed_);
  // The last pass of the loop left 15 entries and this solve adds 15 more. Its input and output
  // were also the same vector.
  EXPECT_EQ(changed_.size(), 30u);
}

TEST_F(HandFit, AHandWithoutALittleFingerListsTwelveBones) {
  // Keeping the first 12 entries leaves three fingers and the thumb, so the missing finger must be
  // skipped instead of being listed with invalid bones.
  const std::vector<int32_t> left(SkeletonDefinition::LeftFingers.begin(), SkeletonDefinition::LeftFingers.begin() + 12);
  const HandChainModel model = BuildHumanoidHandModel(left, SkeletonDefinition::RightFingers);
  std::vector<Quaternion> pose = CurledHands(model, 20.0f, 30.0f, 10.0f);
  host_.SolveAll(model, 0, pose, P::Default, pose, changed_);
  EXPECT_EQ(changed_.size(), 12u);
}

TEST_F(HandFit, SolveChainAtNeedsAChainRootAndArraysThatHoldIt) {
  std::vector<Quaternion> input = CurledHands(model_, 20.0f, 30.0f, 10.0f);
  std::vector<Quaternion> output(55, Quaternion());
  // A bone that does not start a chain of the given side is an ordinary false, with neither the
  // output nor the list touched.
  EXPECT_FALSE(host_.SolveChainAt(model_, 1, 17, input, P::Default, output, changed_)) << "a middle joint";
  EXPECT_FALSE(host_.SolveChainAt(model_, 0, kRightIndex, input, P::Default, output, changed_)) << "the other side";
  EXPECT_TRUE(changed_.empty());
  EXPECT_TRUE(BitEqual(output[17], Quaternion()));
  EXPECT_TRUE(host_.SolveChainAt(model_, 1, 13, input, P::Default, output, changed_)) << "the thumb root";
  EXPECT_EQ(changed_, (std::vector<int32_t>{13, 14, 15}));

  // The left hand's bones start at 32, so 30 entries cannot hold them. A short array throws, as
  // does a side other than 0 or 1, unlike the false for a bone that is no chain root.
  std::vector<Quaternion> shortOutput(30, Quaternion());
  EXPECT_THROW(host_.SolveAll(model_, 0, input, P::Default, shortOutput, changed_), IndexError);
  EXPECT_THROW(host_.SolveAll(model_, 2, input, P::Default, output, changed_), IndexError);
}

}  // namespace
}  // namespace appweave
