/*
 * Exercises the stage that straightens a skeleton's limbs at setup. A test first turns bones of
 * the scene avatar, then calls Definition() to read that pose, and hands the result to
 * MirrorSetupStage::Run with the rig's parent list and the options. Run answers with local
 * matrices and labels; Globals() and Direction() turn the matrices into unit limb directions that
 * can be compared with the axes. The order matters: a bone turned after Definition() is not part
 * of the definition under test. The frame check at the end needs no scene.
 */
#include "app/solver_gen1/MirrorSetupStage.h"

#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

// Directions are unit vectors, so an error of 1e-4 is about 1e-4 radians, or 0.006 degrees.
constexpr float kDirectionTolerance = 1e-4f;

class MirrorSetupStageTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    test_support::InstallGen1Seams();
    avatar_ = test_support::MakeRiggedAvatar();
  }
  // Recaptures the rig and builds a layout definition over it.
  std::shared_ptr<SkeletonDefinitionA> Definition() {
    // The capture has to come first, since the alias table and the layout are both built from the
    // rig and would otherwise describe the pose before the test's turns.
    avatar_.rig->ComputeRestPose();
    const BoneNameAliasTable aliases(*avatar_.rig);
    return test_support::LayoutDefinition(*avatar_.rig, aliases);
  }
  std::vector<Matrix4x4> Globals(const std::vector<Matrix4x4>& locals) const {
    std::vector<Matrix4x4> globals(locals.size());
    const auto& parents = avatar_.rig->ParentIndices();
    for (size_t i = 0; i < locals.size(); ++i) {
      // One forward pass is enough only because a parent has a lower index than its children; a
      // parent stored later would not be filled yet. A negative parent marks a root, whose local
      // matrix is already its global one.
      globals[i] = parents[i] < 0 ? locals[i] : globals[static_cast<size_t>(parents[i])] * locals[i];
    }
    return globals;
  }
  Vector3 Direction(const std::vector<Matrix4x4>& globals, int32_t from, int32_t to) const {
    // Humanoid bone numbers are not rig indices, so each goes through its transform. Both bones
    // must belong to the rig, as the index is cast unchecked.
    const auto id = [&](int32_t b) { return static_cast<size_t>(avatar_.rig->IndexOfTransform(avatar_.humanoid.Bone(b))); };
    return (globals[id(to)].GetPosition() - globals[id(from)].GetPosition()).normalized();
  }

  test_support::RiggedAvatar avatar_;
};

TEST_F(MirrorSetupStageTest, AnAPoseRigGetsArmsAlongXAndLegsDown) {
  // An arm along -X turned by 40 about z points to (-0.77, -0.64, 0), so it hangs down; the right
  // arm needs the opposite sign to hang the same way. The legs' 10 degrees spread the feet outward
  // in the same mirrored manner.
  avatar_.humanoid.Bone(S::LeftArm)->SetLocalRotation(Quaternion::Euler(0, 0, 40));
  avatar_.humanoid.Bone(S::RightArm)->SetLocalRotation(Quaternion::Euler(0, 0, -40));
  avatar_.humanoid.Bone(S::LeftUpLeg)->SetLocalRotation(Quaternion::Euler(0, 0, -10));
  avatar_.humanoid.Bone(S::RightUpLeg)->SetLocalRotation(Quaternion::Euler(0, 0, 10));
  const auto definition = Definition();
  SkeletonOptions options;
  options.alignLegs = options.alignArms = true;
  const MirrorSetupResult result = MirrorSetupStage::Run(*definition, avatar_.rig->ParentIndices(), options);
  const auto globals = Globals(result.matrices);
  EXPECT_TRUE(test_support::Near(Direction(globals, S::LeftArm, S::LeftHand), {-1, 0, 0}, kDirectionTolerance));
  EXPECT_TRUE(test_support::Near(Direction(globals, S::RightArm, S::RightHand), {1, 0, 0}, kDirectionTolerance));
  EXPECT_TRUE(test_support::Near(Direction(globals, S::LeftUpLeg, S::LeftFoot), {0, -1, 0}, kDirectionTolerance));
  EXPECT_TRUE(test_support::Near(Direction(globals, S::RightUpLeg, S::RightFoot), {0, -1, 0}, kDirectionTolerance));
  // The feet kept their orientation and still point forward; both legs dropped alike.
  for (const auto& item : result.labels.Items()) ADD_FAILURE() << item.text;
}

TEST_F(MirrorSetupStageTest, SwitchesOffLeaveTheMatricesAndLegUpReversesWithAMessage) {
  const auto definition = Definition();
  // Default options stand for both switches off; the matrices must then be equal exactly, not
  // merely within the tolerance.
  const MirrorSetupResult none = MirrorSetupStage::Run(*definition, avatar_.rig->ParentIndices(), SkeletonOptions{});
  EXPECT_EQ(none.matrices, std::vector<Matrix4x4>(definition->BoneLocalMatrices().begin(),
                                                  definition->BoneLocalMatrices().end()));
  EXPECT_EQ(none.labels.Count(), 0);

  // Half a turn takes a leg from (0, -1, 0) to (0, 1, 0), exactly opposite to its goal, where no
  // single axis of rotation follows from the two directions. Definition() is called again below
  // because the first definition holds the unturned leg.
  avatar_.humanoid.Bone(S::LeftUpLeg)->SetLocalRotation(Quaternion::Euler(0, 0, 180));
  SkeletonOptions legs;
  legs.alignLegs = true;
  const MirrorSetupResult flipped = MirrorSetupStage::Run(*Definition(), avatar_.rig->ParentIndices(), legs);
  EXPECT_TRUE(test_support::Near(Direction(Globals(flipped.matrices), S::LeftUpLeg, S::LeftFoot), {0, -1, 0},
                                 kDirectionTolerance));
  EXPECT_GE(flipped.labels.Count(), 1);
}

TEST(MirrorSetupStageFrameTest, UniformFramesAreOrthogonalWithEqualAxes) {
  // Position, rotation and a common scale of 2 do not count against a frame; axis lengths of 1, 2
  // and 1 below do.
  EXPECT_TRUE(MirrorSetupStage::IsUniformFrame(0.001f, Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30),
                                                                      {2, 2, 2})));
  EXPECT_FALSE(MirrorSetupStage::IsUniformFrame(0.001f, Matrix4x4::TRS({}, Quaternion::identity, {1, 2, 1})));
  Matrix4x4 sheared = Matrix4x4::identity;
  // The second axis becomes (0.5, 1, 0), whose dot product with the first is 0.5 instead of 0.
  sheared.m01 = 0.5f;
  EXPECT_FALSE(MirrorSetupStage::IsUniformFrame(0.001f, sheared));
  // Zero axes are equally long and have zero dot products, so the degenerate frame must be
  // rejected by its own rule.
  EXPECT_FALSE(MirrorSetupStage::IsUniformFrame(0.001f, Matrix4x4::zero));
}

}  // namespace
}  // namespace appweave
