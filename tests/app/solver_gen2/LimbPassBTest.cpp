/*
 * Runs whole passes of limb records, and some single records, from a source pose to a target pose
 * and compares the result with turns worked out by hand. A pass reads the input pose, may also
 * rewrite it, and writes local matrices of the working pose; the tests refresh that pose's globals
 * before they read them. Profiles are bound first, records are built from them, and the poses
 * start as copies of the rest poses. The neutral solver data isolates the plain transfer, while
 * the default data adds the finger and forearm steps.
 */
#include "app/solver_gen2/LimbPassB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/foundation/Errors.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::ParallelMode;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

constexpr float kTransferTolerance = 1e-5f;  // metres, and 1 - |dot| of rotations

// The sizes are compared first so that memcmp stays inside both arrays. Comparing bytes is
// stricter than comparing floats: 0.0 and -0.0 count as different.
bool BitEqual(std::span<const Matrix4x4> a, std::span<const Matrix4x4> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Matrix4x4)) == 0;
}

// Binding is left to each test, not done in SetUp, because some tests change the rig or its
// options first. Records reads the bound profiles, so it comes after the binding.
class LimbPassBTest : public test_support::SceneTest {
 protected:
  void Bind(const test_support::HumanoidOptions& options = {}) {
    r_ = test_support::BuildGen2Rig(options);
    p_ = test_support::BindBoth(r_);
  }
  std::vector<LimbConfigB> Records(const SolverDataC2& data) {
    return test_support::BuildRecords(*p_.tables, *p_.plain, data);
  }
  // input with the world rotation turn put on source bone b.
  static void TurnWorld(PoseHierarchy& input, int32_t b, Quaternion turn) {
    const Matrix4x4 global = input.GlobalRef(b);
    const Matrix4x4 turned = Matrix4x4::TRS(global.GetPosition(), turn * global.rotation(), global.lossyScale());
    // The wanted world matrix is expressed in the parent's frame, which gives the local that
    // produces it. The children keep their locals, so updating the globals from b is enough to
    // carry them along.
    input.SetLocalMatrix(b, input.GetGlobalMatrix(input.ParentIndices()[static_cast<size_t>(b)]).inverse() * turned);
    input.UpdateGlobalsFrom(b);
  }

  test_support::Gen2Rig r_;
  test_support::BoundProfiles p_;
  LimbPassB pass_;
};

// The two rest poses must correspond exactly: no motion on the source may mean no motion on the
// target, for bones outside the limbs too. Locals are compared, so the globals need no refresh.
TEST_F(LimbPassBTest, TheSourceRestPoseGivesTheTargetItsRestLocals) {
  Bind();
  auto records = Records(*test_support::NeutralSolverData());
  PoseHierarchy input(*p_.tables->RestPose());
  PoseHierarchy work(*p_.plain->RestPose());
  pass_.Run(records, input, work);
  const PoseHierarchy& rest = *p_.plain->RestPose();
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    EXPECT_TRUE(SameRotation(work.LocalRef(i).rotation(), rest.LocalRef(i).rotation(), kTransferTolerance)) << i;
    EXPECT_TRUE(Near(work.LocalRef(i).GetPosition(), rest.LocalRef(i).GetPosition(), kTransferTolerance)) << i;
  }
}

// The target's arm has six bones against the source's four, so the source's turn has to be spread
// over bones without a partner. Each of them from the upper arm down must show the full world
// turn.
TEST_F(LimbPassBTest, AWiderTargetWithRollBonesTakesItsRestPoseAndTheSourcesTurns) {
  Bind();
  auto target = test_support::BuildWideTargetRig({2, 0, 0});
  ASSERT_EQ(target.rig->BoneCount(), 150);
  RigProfilePlainB plain;
  plain.Bind(nullptr, test_support::ChainDefinition(target), target.rig);
  ASSERT_TRUE(plain.IsBound());
  EXPECT_EQ(plain.GetJointSlot(JointType::ArmA)->BoneIndices().size(), 6u);  // two roll bones
  auto records = test_support::BuildRecords(*p_.tables, plain, *test_support::NeutralSolverData());
  const PoseHierarchy& rest = *plain.RestPose();

  PoseHierarchy input(*p_.tables->RestPose());
  PoseHierarchy work(rest);
  pass_.Run(records, input, work);
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    EXPECT_TRUE(SameRotation(work.LocalRef(i).rotation(), rest.LocalRef(i).rotation(), kTransferTolerance)) << i;
  }

  const Quaternion turn = Quaternion::AngleAxis(30.0f, {0, 0, 1});
  TurnWorld(input, 14, turn);  // the source's upper arm A
  // The first pass has already written to work, so the second one starts again from the rest pose.
  work = rest;
  pass_.Run(records, input, work);
  work.UpdateGlobalsFrom(0);
  // The first bone of the slot sits above the turned upper arm and is not expected to turn, hence
  // subspan(1).
  for (const int32_t bone : plain.GetJointSlot(JointType::ArmA)->BoneIndices().subspan(1)) {
    EXPECT_TRUE(SameRotation(work.GlobalRef(bone).rotation(), turn * rest.GlobalRef(bone).rotation(), kTransferTolerance))
        << bone;
  }
}

// The axis is deliberately oblique, so a mix-up of axes or of multiplication order cannot hide
// behind a symmetric turn.
TEST_F(LimbPassBTest, AnUpperArmTurnReappearsAsTheSameWorldTurnOnTheTarget) {
  Bind();
  auto records = Records(*test_support::NeutralSolverData());
  PoseHierarchy input(*p_.tables->RestPose());
  const Quaternion turn = Quaternion::AngleAxis(30.0f, Vector3(0.2f, 0.3f, 1.0f).normalized());
  TurnWorld(input, 14, turn);  // arm A: clavicle 13, upper arm 14, forearm 15, hand 16
  PoseHierarchy work(*p_.plain->RestPose());
  pass_.Run(records, input, work);
  // The pass leaves its result in the locals; the world rotations below are valid only after this
  // update.
  work.UpdateGlobalsFrom(0);
  const PoseHierarchy& rest = *p_.plain->RestPose();
  for (const int32_t bone : {14, 15, 16}) {
    EXPECT_TRUE(SameRotation(work.GlobalRef(bone).rotation(), turn * rest.GlobalRef(bone).rotation(), kTransferTolerance))
        << bone;
  }
  // Bone 13 is above the turned bone and 18 is not part of this arm, so neither may pick up the
  // turn.
  EXPECT_TRUE(SameRotation(work.GlobalRef(13).rotation(), rest.GlobalRef(13).rotation(), kTransferTolerance));
  EXPECT_TRUE(SameRotation(work.GlobalRef(18).rotation(), rest.GlobalRef(18).rotation(), kTransferTolerance));
  // The elbow moves where the turn takes it.
  const Vector3 shoulder = rest.GlobalRef(14).GetPosition();
  // The elbow is expected at the shoulder plus the turned rest offset, which checks the bone's
  // length along with its direction.
  EXPECT_TRUE(Near(work.GlobalRef(15).GetPosition(), shoulder + turn * (rest.GlobalRef(15).GetPosition() - shoulder),
                   kTransferTolerance));
}

// The order in which limbs are solved must not influence the result, not even in the last bit. The
// twist and curl settings differ per hand, so that swapped sides would matter.
TEST_F(LimbPassBTest, ParallelAndSerialPassesAreBitIdenticalOverRandomPoses) {
  Bind();
  auto data = SolverDataC2::CreateDefault();  // frame re-solve and curl on
  data->ArmTwist->twistWeightA = 0.6f;
  data->ArmTwist->twistWeightB = 0.3f;
  *data->Hands->curlA = {0.5f, 1.0f, -0.7f, 0.2f};
  *data->Hands->curlB = {1.0f, 0.0f, 0.3f, 0.9f};
  data->Hands->firstFingerTwistKeepA = 0.4f;
  auto pooled = Records(*data);
  // A second set of records, because solving leaves per-frame results in a record. With shared
  // records one pass could see what the other left behind.
  auto serial = Records(*data);
  const LimbPassB serialPass(ParallelMode::Serial);
  for (uint32_t frame = 0; frame < 1000; ++frame) {
    const PoseHierarchy source = test_support::RandomPose(*p_.tables->RestPose(), frame, 50.0f);
    // Each pass gets its own copy of the source pose since solving may rewrite the input. That is
    // why the input's locals and globals are compared as well as the output.
    PoseHierarchy inputA(source);
    PoseHierarchy inputB(source);
    PoseHierarchy workA(*p_.plain->RestPose());
    PoseHierarchy workB(*p_.plain->RestPose());
    pass_.Run(pooled, inputA, workA);
    serialPass.Run(serial, inputB, workB);
    ASSERT_TRUE(BitEqual(workA.LocalMatrices(), workB.LocalMatrices())) << frame;
    ASSERT_TRUE(BitEqual(inputA.LocalMatrices(), inputB.LocalMatrices())) << frame;
    ASSERT_TRUE(BitEqual(inputA.GlobalMatrices(), inputB.GlobalMatrices())) << frame;
    ASSERT_TRUE(test_support::AllFinite(workA)) << frame;
  }
}

// Both modes have to report the same failure: an exception raised while solving on the pool must
// come out of Run just as it does in the serial loop.
TEST_F(LimbPassBTest, ARecordsExceptionReachesTheCaller) {
  Bind();
  auto records = Records(*test_support::NeutralSolverData());
  // A working pose one bone short: only the last finger record writes past its end.
  const PoseHierarchy& rest = *p_.plain->RestPose();
  // Dropping the highest index leaves the numbers of the other bones as they are, so the remaining
  // records still find theirs.
  const int count = rest.BoneCount() - 1;
  std::vector<int> parents(rest.ParentIndices().begin(), rest.ParentIndices().begin() + count);
  std::vector<Matrix4x4> locals(rest.LocalMatrices().begin(), rest.LocalMatrices().begin() + count);
  for (const ParallelMode mode : {ParallelMode::Pool, ParallelMode::Serial}) {
    PoseHierarchy work(parents, PoseHierarchy::ChildListsFromParents(parents), locals);
    PoseHierarchy input(*p_.tables->RestPose());
    EXPECT_THROW(LimbPassB(mode).Run(records, input, work), IndexError);
  }
}

// With full weight the forearm loses the twist of its own and takes over the upper arm's, while
// the hand stays put in world space.
TEST_F(LimbPassBTest, ForearmBlendAlignsTheForearmAndKeepsTheHand) {
  Bind();
  auto data = test_support::NeutralSolverData();
  data->ArmTwist->twistWeightA = 1.0f;
  LimbConfigB arm(4);
  arm.BuildChains(*p_.tables, *p_.plain);
  arm.ApplySolverData(*data);
  PoseHierarchy input(*p_.tables->RestPose());
  // The turn is about the forearm's own x axis, so it is pure twist: 60 degrees, with the
  // direction of the bone unchanged.
  TurnWorld(input, 15, Quaternion::AngleAxis(60.0f, input.GlobalRef(15).MultiplyVector(Vector3::right)));
  // Copied by value after the turn and before the solve, because SolveLimb rewrites the input pose
  // that these matrices come from.
  const Matrix4x4 hand = input.GlobalRef(16);
  const Matrix4x4 upper = input.GlobalRef(14);
  PoseHierarchy work(*p_.plain->RestPose());
  arm.SolveLimb(input, work);
  EXPECT_TRUE(test_support::Near(input.GlobalRef(16), hand, 1e-5f));
  // The forearm's x axis stays, its twist about it is the upper arm's.
  const Quaternion swing = Quaternion::FromToRotation(upper.MultiplyVector(Vector3::right),
                                                      input.GlobalRef(15).MultiplyVector(Vector3::right));
  EXPECT_TRUE(SameRotation(input.GlobalRef(15).rotation(), swing * upper.rotation(), kTransferTolerance));
}

// The keep weight scales the root's motion only: 0.25 x 40 = 10 degrees. Entry 1 shows all 40
// although its own local was not touched, so the deltas include motion inherited from the root.
TEST_F(LimbPassBTest, AThumbRootKeepsItsWeightsShareOfTheMotion) {
  Bind();
  auto data = test_support::NeutralSolverData();
  data->Hands->firstFingerTwistKeepA = 0.25f;
  LimbConfigB thumb(7);
  thumb.BuildChains(*p_.tables, *p_.plain);
  thumb.ApplySolverData(*data);
  PoseHierarchy input(*p_.tables->RestPose());
  const auto s = thumb.SourceSlot()->BoneIndices();
  const Matrix4x4& root = input.LocalRef(s[0]);
  // Multiplied from the right, so the 40 degrees are about the bone's own z axis after its present
  // rotation.
  input.SetLocalMatrix(s[0], Matrix4x4::TRS(root.GetPosition(), root.rotation() * Quaternion::AngleAxis(40, {0, 0, 1}),
                                            Vector3::one));
  input.UpdateGlobalsFrom(s[0]);
  PoseHierarchy work(*p_.plain->RestPose());
  thumb.SolveLimb(input, work);
  const auto& deltas = thumb.DeltaRotations();
  ASSERT_EQ(deltas.size(), 3u);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, deltas[0]), 10.0f, 1e-3f);  // a quarter of 40
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, deltas[1]), 40.0f, 1e-3f);  // deeper entries in full
}

// Tries one gain that is too small to act and one at full strength, on the same twisted finger.
TEST_F(LimbPassBTest, RootBendTurnsOnlyTheFingersRootAndNeedsAGain) {
  Bind();
  for (const float gain : {0.005f, 1.0f}) {
    SCOPED_TRACE(gain);
    auto data = test_support::NeutralSolverData();
    *data->Hands->curlA = {gain, 0, 0, 0};  // index finger of hand A
    LimbConfigB finger(8);
    finger.BuildChains(*p_.tables, *p_.plain);
    finger.ApplySolverData(*data);
    const auto s = finger.SourceSlot()->BoneIndices();
    PoseHierarchy input(*p_.tables->RestPose());
    // Twist the root 45 degrees about its rest bend axis.
    const Vector3 axis = finger.RestBendAxes()[0];
    const Matrix4x4 root = input.LocalRef(s[0]);
    // This replaces the root's local rotation with the twist alone, so the 45 degrees about the
    // bend axis are exact.
    input.SetLocalMatrix(s[0], Matrix4x4::TRS(root.GetPosition(), Quaternion::AngleAxis(45, axis), Vector3::one));
    input.UpdateGlobalsFrom(s[0]);
    const Matrix4x4 before0 = input.LocalRef(s[0]);
    const Matrix4x4 before1 = input.GlobalRef(s[1]);
    PoseHierarchy work(*p_.plain->RestPose());
    finger.SolveLimb(input, work);
    // The root's turn is taken back at the next joint, whose world matrix must come out unchanged.
    EXPECT_TRUE(test_support::Near(input.GlobalRef(s[1]), before1, 1e-5f));
    const float turned = Quaternion::Angle(before0.rotation(), input.LocalRef(s[0]).rotation());
    // At gain 1 the turn is 30 x 1 x 0.5 = 15 degrees. At 0.005 the formula would still give
    // 0.075, more than the tolerance, so the expected 0 shows that such a gain is ignored and not
    // merely scaled down.
    EXPECT_NEAR(turned, gain > 0.01f ? 15.0f : 0.0f, 1e-2f);  // 30 x gain x 45/90
  }
}

// Rigs with zero-length bones or no hip height must still bind and must never put a NaN or
// infinity into a pose, since one would spread to the bones below it.
TEST_F(LimbPassBTest, DegenerateRigsGiveFiniteProfilesAndPoses) {
  struct Case {
    const char* name;
    std::function<void(test_support::HumanoidFixture&)> change;
  };
  const Case cases[] = {
      {"zero-length finger bones",
       [](test_support::HumanoidFixture& f) {
         for (const int32_t b : {S::LeftHandIndex2, S::LeftHandIndex3, S::RightHandRing2, S::RightHandRing3}) {
           f.Bone(b)->SetLocalPosition(Vector3::zero);
         }
       }},
      {"coincident leg joints",
       [](test_support::HumanoidFixture& f) {
         // Both offsets are zero, so the upper leg, knee and foot share one point and neither
         // segment has a direction.
         f.Bone(S::LeftLeg)->SetLocalPosition(Vector3::zero);
         f.Bone(S::LeftFoot)->SetLocalPosition(Vector3::zero);
       }},
      {"hips at y = 0", [](test_support::HumanoidFixture& f) { f.Bone(S::Hips)->SetPosition(Vector3::zero); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r_ = test_support::BuildGen2Rig();
    c.change(r_.humanoid);
    // The joints were moved after the rig was built. The rest pose is computed again before
    // binding so that the profiles see the degenerate positions.
    r_.rig->ComputeRestPose();
    p_ = test_support::BindBoth(r_);
    ASSERT_TRUE(p_.tables->IsBound());
    ASSERT_TRUE(p_.plain->IsBound());
    EXPECT_TRUE(test_support::AllFinite(*p_.tables->RestPose()));
    EXPECT_TRUE(test_support::AllFinite(*p_.plain->RestPose()));
    // Default data with full gains and twist weights, so that the finger bend and the forearm
    // blend also run on the degenerate bones.
    auto data = SolverDataC2::CreateDefault();
    *data->Hands->curlA = {1, 1, 1, 1};
    *data->Hands->curlB = {1, 1, 1, 1};
    data->ArmTwist->twistWeightA = data->ArmTwist->twistWeightB = 1.0f;
    auto records = Records(*data);
    for (const LimbConfigB& record : records) {
      EXPECT_TRUE(std::isfinite(record.RestBendSum())) << record.LimbType();
      // A finite vector matches itself, so a failure here points to a component that is not
      // finite.
      EXPECT_TRUE(Near(record.TipOffset(), record.TipOffset()));
    }
    for (uint32_t frame = 0; frame < 20; ++frame) {
      PoseHierarchy input = test_support::RandomPose(*p_.tables->RestPose(), frame, 60.0f);
      PoseHierarchy work(*p_.plain->RestPose());
      pass_.Run(records, input, work);
      work.UpdateGlobalsFrom(0);
      ASSERT_TRUE(test_support::AllFinite(work)) << frame;
      // The input is checked as well because the solve writes to it; a bad value there would
      // otherwise go unnoticed.
      ASSERT_TRUE(test_support::AllFinite(input)) << frame;
    }
  }
}

}  // namespace
}  // namespace appweave
