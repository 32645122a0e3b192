/*
 * Checks the IK rig from the moment it is added to an object to its body pass and debug drawing.
 * Most tests start from the same ready-made rig, pose and pose arrays, then change one thing: a
 * rebuild option, an arm length, a parent table or an array size. A rig has to be built from a
 * pose, then given options, and only then can it solve; the tests skip each of those steps in
 * turn. One test goes through the installed factory and the pose component instead of calling the
 * rig directly. The debug hand target and the gizmo list are static, so each is read right after
 * the call that fills it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
#include "app/ik/IkRigBuilder.h"
#include "app/ik/IkRigFactory.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Gizmos.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;

class IkRigTest : public test_support::SceneTest {};

// A second rig on the same object finds the builder already there, so the builder count stays at
// one.
TEST_F(IkRigTest, AddingARigAddsOneBuilder) {
  const auto go = engine::GameObject::Create("character");
  const auto rig = go->AddComponent<IkRig>();
  ASSERT_TRUE(go->GetComponent<IkRigBuilder>());
  go->AddComponent<IkRig>();
  EXPECT_EQ(go->GetComponents<IkRigBuilder>().size(), 1u);
  // A rig on an inactive object gets its builder when it is built.
  const auto sleeping = engine::GameObject::Create("inactive");
  // The object has to be inactive before the rig is added: on an active object, adding the rig
  // creates the builder at once, as the first half of this test shows.
  sleeping->SetActive(false);
  sleeping->AddComponent<IkRig>();
  EXPECT_FALSE(sleeping->GetComponent<IkRigBuilder>());
}

// Rig indices run along one limb after another, right side before left: the right hand at 12 is
// followed by the left shoulder at 13, and the right toe base at 20 by the left upper leg at 21.
TEST_F(IkRigTest, BuildMakesTheAncestorTableOfTheRigBones) {
  const test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f);
  const IkRig& rig = *f.rig;
  const RigBoneIndices& b = rig.Bones();
  EXPECT_EQ(b.LeftShoulder, 13);
  EXPECT_EQ(b.RightHand, 12);
  EXPECT_EQ(b.LeftUpLeg, 21);
  EXPECT_EQ(b.RightToeBase, 20);
  EXPECT_TRUE(rig.IsAncestorOrSelf(b.Hips, b.LeftHand));
  EXPECT_FALSE(rig.IsAncestorOrSelf(b.LeftHand, b.Hips));
  EXPECT_FALSE(rig.IsAncestorOrSelf(b.LeftArm, b.RightHand));
  for (int32_t i = 0; i < kRigBoneCount; ++i) EXPECT_TRUE(rig.IsAncestorOrSelf(i, i));
  // Valid rig indices are 0 to 24. One call puts the bad index first and the other puts it second,
  // because both arguments are checked.
  EXPECT_THROW(rig.IsAncestorOrSelf(25, 0), IndexError);
  EXPECT_THROW(rig.IsAncestorOrSelf(0, -1), IndexError);
  // The parent table holds rig indices, not skeleton bone numbers, and -1 marks the root at index
  // 0.
  EXPECT_EQ(rig.ParentIndex()[static_cast<std::size_t>(b.LeftShoulder)], b.Spine3);
  EXPECT_EQ(rig.ParentIndex()[0], -1);
  // A skeleton bone outside the rig, such as a finger, maps to -1, so callers must test the result
  // before they use it as an index.
  EXPECT_EQ(rig.RigIndexOf(S::LeftFoot), b.LeftFoot);
  EXPECT_EQ(rig.RigIndexOf(S::LeftHandIndex1), -1);
}

TEST_F(IkRigTest, RigDataIsCheckedWhenBuilding) {
  // Parents that do not make the 25 bones one tree in order.
  std::vector<int32_t> parents(S::StandardParents.begin(), S::StandardParents.end());
  const BoneToRigTable boneToRig = BuildBoneToRig();
  // The unchanged table has to pass first; otherwise the throws below could come from something
  // other than the edited entry.
  EXPECT_NO_THROW(BuildRigParents(parents, boneToRig));
  parents[S::LeftArm] = S::LeftHandIndex1;  // a finger, outside the rig
  EXPECT_THROW(BuildRigParents(parents, boneToRig), InvalidDataError);
  // The left hand descends from the left arm, so this parent closes a loop and no order with
  // parents first exists.
  parents[S::LeftArm] = S::LeftHand;  // a child of its own
  EXPECT_THROW(BuildRigParents(parents, boneToRig), InvalidDataError);
  // 99 lies past the last of the 55 skeleton bones.
  parents[S::LeftArm] = 99;
  EXPECT_THROW(BuildRigParents(parents, boneToRig), InvalidDataError);
  // The hips already have no parent, so a second -1 would split the rig into two trees.
  parents[S::LeftArm] = -1;
  EXPECT_THROW(BuildRigParents(parents, boneToRig), InvalidDataError);
  EXPECT_THROW(BuildRigParents(std::span(parents).first(20), boneToRig), InvalidDataError);
  // A pose without all bones, and a rig that is not on any object.
  const test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f);
  const auto other = engine::GameObject::Create("other")->AddComponent<SkeletonPose>();
  EXPECT_THROW(f.rig->BuildFromObject(*other), IndexError);
  // Created outside any game object, while the pose passed in is complete, so the missing owner is
  // what makes the build throw.
  const auto detached = std::make_shared<IkRig>();
  EXPECT_THROW(detached->BuildFromObject(*f.pose), engine::NullReferenceException);
}

TEST_F(IkRigTest, OptionsAndRebuilds) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.3f);
  IkRig& rig = *f.rig;
  // Each partial rebuild keeps the other option: the scale stays 0.3 here, and the 0.7 set here
  // outlives the later change of scale to -0.1.
  rig.RebuildWithSecondValue(0.7f);
  EXPECT_FLOAT_EQ(rig.GetScale(), 0.3f);
  EXPECT_FLOAT_EQ(rig.GetSecondValue(), 0.7f);
  EXPECT_TRUE(rig.Builder()->RightClearance()->Side());

  // Kept only to compare addresses. The rebuild replaces the solver, so this pointer must not be
  // dereferenced afterwards.
  const ArmClearanceSolver* before = rig.Builder()->LeftClearance();
  rig.RebuildWithScale(-0.1f);
  const IkRigBuilder& builder = *rig.Builder();
  EXPECT_NE(builder.LeftClearance(), before) << "every rebuild replaces the solvers";
  // The side flag follows the sign of the scale, and both arms get the same value: true at 0.3,
  // false at -0.1.
  EXPECT_FALSE(builder.RightClearance()->Side());
  EXPECT_FALSE(builder.LeftClearance()->Side());
  // A negative scale still gives positive widths: 0.1 along x and 0.1 * 0.78215533, about 0.078,
  // along z.
  EXPECT_FLOAT_EQ(builder.Pelvis()->WidthX(), 0.1f);
  EXPECT_FLOAT_EQ(builder.Pelvis()->WidthZ(), 0.1f * 0.78215533f);
  EXPECT_FLOAT_EQ(rig.GetSecondValue(), 0.7f);

  // The reach spheres follow the current arm length.
  EXPECT_NEAR(builder.RightReach()->RadiusX(), 0.54f, 1e-5f);
  // Only the right hand is moved out, and the next rebuild raises the radius from 0.54 to 0.64 on
  // both sides.
  f.humanoid.Bone(S::RightHand)->SetLocalPosition({0.36f, 0.0f, 0.0f});
  rig.RebuildWithScale(-0.1f);
  EXPECT_NEAR(rig.Builder()->RightReach()->RadiusX(), 0.64f, 1e-5f);
  EXPECT_NEAR(rig.Builder()->LeftReach()->RadiusX(), 0.64f, 1e-5f) << "both arms take the right arm's length";
  EXPECT_TRUE(Near(rig.Builder()->LeftReach()->Center(), {-0.18f, 0.45f, 0.0f}));
}

// The fresh rig goes through its states in order: not built, then built but without options.
// Solving is refused in both.
TEST_F(IkRigTest, RigWithoutBuildOrOptionsRefusesToSolve) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f);
  const auto go = engine::GameObject::Create("fresh");
  const auto fresh = go->AddComponent<IkRig>();
  EXPECT_THROW(fresh->Rebuild(IkRigOptions{}), InvalidOperationError);
  EXPECT_THROW(fresh->SolveBody(f.positions, f.rotations, f.pose->Bones()), InvalidOperationError);
  fresh->BuildFromObject(*f.pose);
  EXPECT_THROW(fresh->GetScale(), InvalidOperationError);
  EXPECT_THROW(fresh->SolveBody(f.positions, f.rotations, f.pose->Bones()), InvalidOperationError);

  // Short arrays: an index error, and the arrays stay as they were.
  std::vector<Vector3> positions(f.positions.begin(), f.positions.begin() + 30);
  // A rotation other than identity, so that a write made before the size check would show. The
  // arrays hold 30 entries where the pass takes 55.
  std::vector<Quaternion> rotations(30, Quaternion::Euler(10, 0, 0));
  EXPECT_THROW(f.rig->SolveBody(positions, rotations, f.pose->Bones()), IndexError);
  EXPECT_EQ(rotations[5], Quaternion::Euler(10, 0, 0));
}

TEST_F(IkRigTest, SeamRunsTheBodyPassOnAppliedPoses) {
  test_support::ScopedSeam<IAppCore> core(std::make_shared<test_support::FakeAppCore>());
  test_support::ScopedSeam<IIkRigFactory> seam(nullptr);
  // The factory seam starts out empty, so the rigs created below can only come from what this call
  // installs.
  InstallIkRig();
  const std::shared_ptr<IIkRig> detached = IkRigSeam::Get().CreateIkRig(nullptr);
  ASSERT_NE(dynamic_cast<IkRig*>(detached.get()), nullptr);
  // On an avatar the rig is its component, with the builder beside it.
  const engine::Ref<engine::GameObject> avatar = engine::GameObject::Create("avatar");
  const std::shared_ptr<IIkRig> attached = IkRigSeam::Get().CreateIkRig(avatar);
  ASSERT_TRUE(avatar->GetComponent<IkRig>());
  // Both sides are compared as interface pointers, since a base class pointer may hold a different
  // address from the object it belongs to.
  EXPECT_EQ(attached.get(), static_cast<IIkRig*>(avatar->GetComponent<IkRig>().get()));
  EXPECT_TRUE(avatar->GetComponent<IkRigBuilder>());

  // Below the clearance threshold, so the arm keeps its hand exactly where the pose puts it.
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.05f);
  f.pose->SetIkRig(f.rig.shared());
  // Bend the left arm so that the arm pass has something to keep: its hand stays where the pose
  // puts it, and the pass records the left-hand target.
  test_support::PoseHandAt(f, f.positions, f.rotations, true, {-0.4f, 1.2f, 0.2f});
  // The body pass is not called here; applying the pose runs it through the rig set above.
  f.pose->ApplyPose(f.positions, f.rotations);
  EXPECT_TRUE(Near(IkRig::DebugHandTarget(), {-0.4f, 1.2f, 0.2f}, 1e-4f));
  EXPECT_TRUE(Near(f.humanoid.Bone(S::LeftHand)->position(), {-0.4f, 1.2f, 0.2f}, 1e-4f));
}

TEST_F(IkRigTest, GizmosDrawTheHandTargetThenTheActions) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f);
  // Solving first records the left hand target that the sphere is drawn at.
  f.rig->SolveBody(f.positions, f.rotations, f.pose->Bones(), 1.0f / 60.0f);
  int ran = 0;
  auto actions = std::make_shared<DebugActionList>();
  actions->push_back([&ran] { ++ran; });
  // An empty action in the list is skipped, not called: calling an empty std::function would
  // throw.
  actions->push_back(nullptr);
  f.rig->SetDebugActions(actions);
  // The command list is shared, so it is emptied before the draw to make the count below belong to
  // this draw alone.
  engine::Gizmos::Clear();
  f.rig->DrawGizmos();
  ASSERT_EQ(engine::Gizmos::Commands().size(), 1u);
  const engine::GizmoCommand& sphere = engine::Gizmos::Commands()[0];
  EXPECT_EQ(sphere.kind, engine::GizmoCommand::Kind::Sphere);
  EXPECT_FLOAT_EQ(sphere.radius, 0.01f);
  EXPECT_EQ(sphere.color, engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(Near(sphere.a, {-0.72f, 1.45f, 0.0f}, 1e-4f)) << "the left hand of the T-pose";
  EXPECT_EQ(ran, 1);
  engine::Gizmos::Clear();
}

}  // namespace
}  // namespace appweave
