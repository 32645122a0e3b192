#include <gtest/gtest.h>

#include <array>

#include "app/foundation/Errors.h"
#include "app/ik/LevenbergMarquardt.h"
#include "app/ik/SpineCurveModel.h"
#include "platform/engine/base/EngineException.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;

constexpr float kMetres = 1e-4f;

// Hips at 1 m, the upper spine 0.4 m above them; optionally bent forward at the upper spine.
std::array<Matrix4x4, 2> Chain(float bendDegrees) {
  return {Matrix4x4::Translate({0.0f, 1.0f, 0.0f}),
          Matrix4x4::TRS({0.0f, 0.4f, 0.0f}, Quaternion::Euler(bendDegrees, 0, 0), Vector3::one)};
}

const Vector3 kSamplePoints[] = {{0.1f, 1.2f, 0.15f}, {-0.2f, 1.45f, -0.1f}, {0.0f, 0.9f, 0.3f}, {0.3f, 1.6f, 0.0f}};

TEST(SpineCurveModel, ConstructorClampsItsSettings) {
  const SpineCurveModel model(4, 0.0f, 0.0f);
  EXPECT_EQ(model.Samples(), 8);
  EXPECT_FLOAT_EQ(model.Length(), 1e-5f);
  EXPECT_FLOAT_EQ(model.TangentScale(), 0.01f);
  EXPECT_TRUE(Near(model.ReferenceTangent(0.5f), Vector3::up)) << "before any chain";
  EXPECT_FALSE(model.ReferenceValid());
}

TEST(SpineCurveModel, IdenticalChainsMapPointsToThemselves) {
  SpineCurveModel model(32, 0.05f, 2.0f);
  model.SetReferenceChain(Chain(0.0f));
  model.SetCurrentChain(Chain(0.0f));
  for (const Vector3 x : kSamplePoints) {
    CurveFrame state;
    EXPECT_TRUE(Near(model.Evaluate(x, &state), x, kMetres));
    EXPECT_TRUE(Near(model.InitialGuess(state, x), x, kMetres));
  }
  // Unbent: the parameter comes from the closest-point search alone.
  EXPECT_FLOAT_EQ(model.BendWeight({0.5f, 1.2f, 0.0f}), 0.0f);
}

TEST(SpineCurveModel, BentChainMapsAndTheSolverInvertsTheMap) {
  SpineCurveModel model(32, 0.05f, 2.0f);
  model.SetReferenceChain(Chain(0.0f));
  model.SetCurrentChain(Chain(35.0f));
  EXPECT_GT(model.BendWeight({0.0f, 1.3f, 0.3f}), 0.0f) << "the inside of the bend";
  EXPECT_EQ(model.BendWeight({0.0f, 1.3f, -0.3f}), 0.0f) << "the outside of the bend";
  for (const Vector3 x : kSamplePoints) {
    CurveFrame state;
    const Vector3 rest = model.Evaluate(x, &state);
    // The state's frame map carries the rest point back.
    EXPECT_TRUE(Near(model.InitialGuess(state, rest), x, kMetres));
    // The solver finds the current point whose rest image is the given one.
    const SolveResult r = LevenbergMarquardt::Solve(model, state, rest, LevenbergMarquardtSettings{});
    EXPECT_TRUE(r.Converged);
    EXPECT_TRUE(Near(model.Evaluate(r.Solution, nullptr), rest, 2e-4f));
  }
  // The upper spine's top moves with the bend: in rest space it sits above the hips again.
  EXPECT_TRUE(Near(model.Evaluate(model.CurrentPoint(1.0f), nullptr), model.ReferencePoint(1.0f), 1e-3f));
}

TEST(SpineCurveModel, MissingChainsAndForeignStatesAreErrors) {
  SpineCurveModel model(32, 0.05f, 2.0f);
  EXPECT_THROW(model.Evaluate(Vector3::zero, nullptr), IndexError);
  struct OtherState final : ISolverState {};
  EXPECT_THROW(model.InitialGuess(OtherState{}, Vector3::zero), engine::NullReferenceException);
  model.SetReferenceChain(Chain(0.0f));
  model.SetCurrentChain(std::span<const Matrix4x4>(Chain(0.0f)).first(1));
  EXPECT_THROW(model.Evaluate(Vector3::zero, nullptr), IndexError);
  EXPECT_FALSE(model.CurrentValid());
}

TEST(SpineCurveModel, BendPivotOfParallelLinesIsTheMidpoint) {
  EXPECT_TRUE(Near(SpineCurveModel::BendPivot({0.0f, 0.0f, 0.0f}, Vector3::right, {0.0f, 2.0f, 0.0f}, Vector3::right),
                   {0.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(Near(SpineCurveModel::BendPivot({0.0f, 0.0f, 0.0f}, Vector3::right, {1.0f, 1.0f, 0.0f}, Vector3::up),
                   {1.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace appweave
