/*
 * Follows the finger tables from the rig profile into a HandInputController. The first test binds
 * a rig to a SolverHost, connects a controller, and reads the tables back out of the rotations
 * emitted for one fully curled frame. The second compares the four wired tables with the profile
 * entry by entry, without a controller.
 */
#include "app/avatar/HandInputWiring.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/avatar/RigSource.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SolverHost.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using test_support::SameRotation;

// The first hand's fifteen finger rotations that a controller frame with an analog value of 1
// produces (the controller poses fingers from its flat table to its curled table by the value).
std::vector<engine::Quaternion> FullyCurledFingers(HandInputController& controller) {
  // Filled by the handler, which has to be set before the frame is queued and processed.
  std::vector<HandOutputFrame> emitted;
  controller.HandPort = 0;
  controller.AdvertiseEnabled = false;
  controller.SetFrameProcessedHandler([&](const HandOutputFrame& frame) { emitted.push_back(frame); });
  controller.StartReceiver();
  ControllerFrame frame;
  frame.Present = true;
  frame.First.RotationValid = true;
  frame.First.ValueValid = true;
  frame.First.Value = 1.0f;
  controller.OnControllerFrame(frame);
  controller.ProcessQueues(1.0f, 1.0f / 60.0f);
  controller.StopReceiver();
  std::vector<engine::Quaternion> fingers;
  // Anything but exactly one emitted frame gives an empty list, so a caller must check the size
  // before indexing.
  if (emitted.size() != 1) return fingers;
  // Joint 0 is not a finger joint and is skipped; joints 1 to 15 become entries 0 to 14.
  for (size_t j = 1; j < 16; ++j) fingers.push_back(emitted[0].First.JointRotations[j]);
  return fingers;
}

// The fake factories are fixture members, so they are in place before a test body creates its host
// and outlive that host.
class HandInputWiringTest : public test_support::SceneTest {
 protected:
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{
      std::make_shared<test_support::FakePoseKinematicsFactory>()};
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1_{
      std::make_shared<test_support::FakeBodySolverGen1Factory>()};
};

TEST_F(HandInputWiringTest, ABoundRigsFingerTablesAndHandBonesReachTheController) {
  // A first-generation host bound to a rig: its tables profile holds the finger tables.
  const auto r = test_support::BuildRiggedHumanoid();
  // The definition is adjusted before Setup receives it, and the rig is bound only after Setup.
  auto definition = test_support::LayoutDefinition(r);
  definition->options.switches[0] = true;
  SolverHost host;
  host.Setup(definition, r.rig);
  host.BindRig(std::make_shared<RigSource>(
      engine::Ref<SkeletonPose>(), r.rig,
      std::make_shared<test_support::FakeBoneNameAliasTable>(test_support::HumanoidChains(r.humanoid))));
  ASSERT_TRUE(host.IsReady());

  // Unwired, the controller's tables are identity rotations.
  HandInputController unwired;
  for (const auto& q : FullyCurledFingers(unwired)) EXPECT_TRUE(SameRotation(q, engine::Quaternion::identity));

  // A fresh controller is used because the helper has already run the unwired one through a frame.
  HandInputController controller;
  HandInputWiring::Connect(controller);
  const auto fingers = FullyCurledFingers(controller);
  ASSERT_EQ(fingers.size(), 15u);
  const auto& curled = host.ProfileTables().CurledFingersA();
  for (size_t f = 0; f < 5; ++f) {
    for (size_t j = 0; j < 3; ++j) {
      // The controller emits converted rotations, so the raw profile entry goes through the same
      // conversion before the comparison.
      const auto expected = HandInputController::ConvertHandRotation(false, curled[f][j]);
      // The flat list runs finger by finger with three joints each: finger 2, joint 1 is entry 2 *
      // 3 + 1 = 7.
      EXPECT_TRUE(SameRotation(fingers[f * 3 + j], expected)) << f << "," << j;
    }
  }

  // The rotation buffer follows the skeleton's hand bone list.
  EXPECT_EQ(controller.HandBoneCount(), SkeletonDefinition::HandsWithFingers.size());
  controller.ApplyFrame(HandOutputFrame{});
  EXPECT_EQ(controller.RotationBuffer().size(), SkeletonDefinition::HandsWithFingers.size());
}

TEST(HandInputWiringTablesTest, TablesComeInTheControllersOrder) {
  const FingerPoseTables tables = HandInputWiring::FingerTables();
  // The order is part of the contract: both curled tables, then both flat ones. Swapping the pairs
  // would exchange the open and closed poses.
  const FingerRotationTable* expected[4] = {&RigProfileTables::CurledFingersA(), &RigProfileTables::CurledFingersB(),
                                            &RigProfileTables::FlatFingersA(), &RigProfileTables::FlatFingersB()};
  for (size_t t = 0; t < 4; ++t) {
    // Splits the flat index back into finger and joint, so 7 gives finger 2, joint 1. Equality is
    // exact because no conversion has been applied at this stage.
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(tables[t][i], (*expected[t])[i / 3][i % 3]) << t << "," << i;
  }
}

}  // namespace
}  // namespace appweave
