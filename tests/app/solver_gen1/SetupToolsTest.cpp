// The development tools: the solver debug behaviour's probes and the limb chain pose applier.
#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/SolverDebugBehaviour.h"
#include "app/solver_gen1/LimbChainPoseApplier.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

// Only the seams are shared; the avatar is made in the test that needs it, because the chain test
// works with bare objects.
class SetupToolsTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
};

TEST_F(SetupToolsTest, InactiveMarkersLeaveSideAAndSideBMirrorsIt) {
  auto avatar = test_support::MakeRiggedAvatar();
  auto debug = avatar.humanoid.avatar->AddComponent<SolverDebugBehaviour>();
  debug->Character = avatar.humanoid.avatar;
  debug->Rebuild(*avatar.rig);
  ASSERT_EQ(debug->Probes().size(), 5u);
  // With all five markers off no probe has a target to pull its chain to, so what remains to be
  // seen is the copy from one side to the other.
  for (const auto& probe : debug->Probes()) probe->Marker()->SetActive(false);
  const auto hand = avatar.humanoid.Bone(S::LeftHand);
  // The w is the square root of 1 - 0.01 - 0.04 - 0.09, which makes this a unit quaternion.
  hand->SetLocalRotation(Quaternion(0.1f, 0.2f, 0.3f, 0.927362f));
  const Quaternion a = hand->rotation();
  debug->Update();
  EXPECT_TRUE(test_support::SameRotation(hand->rotation(), a));
  // Mirroring across the plane x = 0 keeps x and w of a rotation and negates y and z.
  EXPECT_TRUE(test_support::SameRotation(avatar.humanoid.Bone(S::RightHand)->rotation(),
                                         Quaternion(a.x, -a.y, -a.z, a.w)));
  // The negated y of 0.2, as the report prints it with five decimals.
  EXPECT_NE(debug->ReportText(false).find("-0.20000"), std::string::npos);
  // An active marker at the bone's own place keeps (almost) the rotations the chain has.
  debug->Probes()[0]->Marker()->SetActive(true);
  debug->Rebuild(*avatar.rig);
  debug->Update();
  // Turning the hand about itself above did not move its own position, so the rig's world matrix
  // is still a fair reference for it.
  EXPECT_TRUE(test_support::Near(hand->position(), avatar.rig->WorldMatrices()[static_cast<size_t>(
                                                       avatar.rig->IndexOfTransform(hand))].GetPosition(),
                                 1e-3f));
}

TEST_F(SetupToolsTest, ALimbChainPoseApplierReproducesAnUnscaledSourceChain) {
  std::array<engine::Ref<engine::Transform>, 4> source, target;
  engine::Ref<engine::Transform> parentA, parentB;
  for (int i = 0; i < 4; ++i) {
    source[static_cast<size_t>(i)] = engine::GameObject::Create("s")->transform();
    target[static_cast<size_t>(i)] = engine::GameObject::Create("t")->transform();
    if (i > 0) {
      source[static_cast<size_t>(i)]->SetParent(source[static_cast<size_t>(i - 1)], false);
      target[static_cast<size_t>(i)]->SetParent(target[static_cast<size_t>(i - 1)], false);
      // Set after the parenting, so 0.3 is the distance to the parent. The target joints get no
      // such offset, which is why only their rotations are compared at the end.
      source[static_cast<size_t>(i)]->SetLocalPosition({0.3f, 0.0f, 0.0f});
    }
  }
  // All turns are about z, so they add up to world angles of 20, 55 and 65 degrees. Joint 1 lies
  // at (0.282, 0.103, 0) and joint 2 at (0.454, 0.348, 0), both in the plane z = 0 that the solve
  // is given.
  source[0]->SetLocalRotation(Quaternion::Euler(0, 0, 20));
  source[1]->SetLocalRotation(Quaternion::Euler(0, 0, 35));
  source[2]->SetLocalRotation(Quaternion::Euler(0, 0, 10));
  auto applier = engine::GameObject::Create("applier")->AddComponent<LimbChainPoseApplier>();
  applier->source = source;
  applier->target = target;
  // Called by hand, after both chains are assigned and before endLocalOffset is read and Update is
  // run.
  applier->Start();
  // The solve itself is static and gets three source matrices; the fourth joint enters only
  // through the end offset.
  const LimbChainSolution s = LimbChainPoseApplier::SolveLimbChain(
      applier->endLocalOffset, engine::Plane(Vector3::forward, 0.0f), source[0]->localToWorldMatrix(),
      source[1]->localToWorldMatrix(), source[2]->localToWorldMatrix());
  EXPECT_TRUE(test_support::Near(s.position1, source[1]->position()));
  EXPECT_TRUE(test_support::Near(s.position2, source[2]->position()));
  EXPECT_TRUE(test_support::SameRotation(s.rotation1, source[1]->rotation()));
  applier->Update();
  // The end joint is left out: the solved chain is judged by the three joints above it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(test_support::SameRotation(target[static_cast<size_t>(i)]->rotation(),
                                           source[static_cast<size_t>(i)]->rotation()))
        << i;
  }
}

}  // namespace
}  // namespace appweave
