/*
 * Tests the 3x3 matrix and the damped least squares solver built on it, using models whose answers
 * are known beforehand. A model supplies both the function and the starting guess, so each test
 * decides how far from the answer the solver begins: on it, far from it, or where no step can
 * help.
 */
#include <gtest/gtest.h>

#include "app/ik/LevenbergMarquardt.h"
#include "app/ik/Matrix3x3.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
using test_support::Near;

// These models ignore the state argument, so an empty type is enough to satisfy the interface.
struct NoState final : ISolverState {};

// F(x) = M x; the starting guess is a fixed point.
class LinearModel final : public ISolverModel {
 public:
  // The Jacobian of this function is the matrix itself at every point, so an undamped step would
  // land on the answer; damping is what can make a second step necessary.
  LinearModel(const Matrix3x3& m, Vector3 start) : m_(m), start_(start) {}
  Vector3 Evaluate(Vector3 x, ISolverState*) const override { return m_ * x; }
  Vector3 InitialGuess(const ISolverState&, Vector3) const override { return start_; }

 private:
  Matrix3x3 m_;
  Vector3 start_;
};

class IdentityModel final : public ISolverModel {
 public:
  Vector3 Evaluate(Vector3 x, ISolverState*) const override { return x; }
  // Guessing the target itself makes the first error zero.
  Vector3 InitialGuess(const ISolverState&, Vector3 target) const override { return target; }
};

TEST(Matrix3x3, ColumnsTransposeProductAndSolve) {
  // The constructor takes columns, so the second argument fills m01, m11 and m21.
  const Matrix3x3 m({2.0f, 0.0f, 1.0f}, {1.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 4.0f});
  EXPECT_FLOAT_EQ(m.m01, 1.0f) << "the second column's x";
  EXPECT_FLOAT_EQ(m.Transpose().m10, 1.0f);
  const Vector3 x{0.5f, -1.0f, 2.0f};
  Vector3 solved;
  // With this x the right-hand side is (0, -1, 8.5), and the determinant is 25, far from singular.
  ASSERT_TRUE(m.Solve(solved, m * x));
  EXPECT_TRUE(Near(solved, x, 1e-5f));
  const Matrix3x3 p = m * Matrix3x3::identity;
  EXPECT_FLOAT_EQ(p.m22, m.m22);
  EXPECT_FLOAT_EQ(p.m12, m.m12);
}

TEST(Matrix3x3, NearlySingularSystemIsRefused) {
  // det = 1e-11.
  const Matrix3x3 m({1e-11f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  // Starts at ones so that the check below can tell a cleared output from one left untouched on
  // failure.
  Vector3 x{1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(m.Solve(x, {1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(x, Vector3::zero);
}

TEST(LevenbergMarquardt, StartingAtTheAnswerTakesNoIteration) {
  const SolveResult r =
      LevenbergMarquardt::Solve(IdentityModel{}, NoState{}, {0.3f, -0.2f, 1.0f}, LevenbergMarquardtSettings{});
  EXPECT_TRUE(r.Converged);
  EXPECT_EQ(r.Iterations, 0);
  EXPECT_TRUE(Near(r.Solution, {0.3f, -0.2f, 1.0f}));
}

TEST(LevenbergMarquardt, LinearModelConvergesInOneOrTwoIterations) {
  const Matrix3x3 m({2.0f, 0.5f, 0.0f}, {0.0f, 1.5f, 0.3f}, {0.2f, 0.0f, 1.0f});
  const Vector3 answer{0.4f, -0.7f, 1.2f};
  // The target is (1.04, -0.85, 0.99), and the start lies several units away on each axis.
  const SolveResult r = LevenbergMarquardt::Solve(LinearModel(m, {5.0f, 5.0f, -5.0f}), NoState{}, m * answer,
                                                  LevenbergMarquardtSettings{});
  EXPECT_TRUE(r.Converged);
  EXPECT_GE(r.Iterations, 1);
  EXPECT_LE(r.Iterations, 2);
  EXPECT_TRUE(Near(r.Solution, answer, 1e-3f));
  EXPECT_TRUE(Near(r.Start, {5.0f, 5.0f, -5.0f}));
  EXPECT_LE(r.Error, 1e-4f);
}

TEST(LevenbergMarquardt, ZeroJacobianNeverAcceptsAStep) {
  const LinearModel flat(Matrix3x3{}, {1.0f, 2.0f, 3.0f});
  // The function is zero everywhere, so the error stays at the target's length, 1. Refused steps
  // count as iterations, and the solver gives up after 20 with its start unchanged.
  const SolveResult r = LevenbergMarquardt::Solve(flat, NoState{}, {1.0f, 0.0f, 0.0f}, LevenbergMarquardtSettings{});
  EXPECT_FALSE(r.Converged);
  EXPECT_EQ(r.Iterations, 20);
  EXPECT_EQ(r.Solution, r.Start);
  EXPECT_FLOAT_EQ(r.Error, 1.0f);
}

}  // namespace
}  // namespace appweave
