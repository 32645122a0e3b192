/*
 * Checks the per-frame body pass of the IK rig, which rewrites a pose's positions and rotations in
 * place and keeps its world matrices for inspection. The fixture takes a scale that decides
 * whether the arm clearance runs, then four weights: leg extension, tilt, torso pitch and head
 * pitch. The rig also carries a stand weight from frame to frame, which moves with the step passed
 * in. Tests of the posture weights set it to 1 and solve with a step of 0, so one call shows the
 * full effect. World matrices taken before and after the call then tell which bones moved.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/IkRig.h"
#include "app/ik/IkRigBuilder.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;
using test_support::SameRotation;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kMetres = 1e-4f;

class BodyPassTest : public test_support::SceneTest {
 protected:
  // The solve overwrites f's own pose, so calling this repeatedly feeds each result into the next
  // frame. Tests that need the input afterwards copy it first.
  void Solve(test_support::IkRigFixture& f, float step = kStep) {
    f.rig->SolveBody(f.positions, f.rotations, f.pose->Bones(), step);
  }
  // The rig's list is in rig order, so the skeleton bone must go through RigIndexOf. The matrices
  // are those of the last solve.
  static Matrix4x4 RigWorld(const test_support::IkRigFixture& f, int32_t bone) {
    return f.rig->WorldMatrices()[static_cast<std::size_t>(f.rig->RigIndexOf(bone))];
  }
  static Quaternion RigWorldRotation(const test_support::IkRigFixture& f, int32_t bone) {
    return RigWorld(f, bone).rotation();
  }
};

TEST_F(BodyPassTest, WithoutArmsOrWeightsThePoseComesBackUnchanged) {
  // This scale is far below 0.06, where the clearance starts, and no weights are given, so nothing
  // should move the pose.
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.0005f);
  f.positions[0] = {0.3f, 0.0f, -0.2f};
  f.positions[1] = {0.01f, 1.02f, 0.03f};
  for (int32_t i = 0; i < S::Count; ++i) {
    // Gives the bones varied turns on all three axes, so that a bone written to the wrong slot is
    // likely to show. Bone 10 gets (-5, 40, 10): 70 % 50 - 25, 130 % 90 and 10 % 20.
    f.rotations[static_cast<std::size_t>(i)] = Quaternion::Euler(
        static_cast<float>(7 * i % 50) - 25.0f, static_cast<float>(13 * i % 90), static_cast<float>(i % 20));
  }
  const std::vector<Vector3> positions = f.positions;
  const std::vector<Quaternion> rotations = f.rotations;
  Solve(f);
  for (int32_t bone : S::Body25) {
    // Compared as rotations within a tolerance, since the body bones are converted on the way
    // through the solve. The root position and the finger below must come back exactly.
    EXPECT_TRUE(SameRotation(f.rotations[static_cast<std::size_t>(bone)], rotations[static_cast<std::size_t>(bone)]))
        << S::BoneNames[static_cast<std::size_t>(bone)];
  }
  EXPECT_TRUE(Near(f.positions[1], positions[1], 1e-5f));
  EXPECT_EQ(f.positions[0], positions[0]);
  EXPECT_EQ(f.rotations[S::LeftHandIndex2], rotations[S::LeftHandIndex2]) << "fingers are not rig bones";
}

TEST_F(BodyPassTest, ClearanceRunsFromScaleSixHundredthsOn) {
  // One scale just below the threshold, one on it and one negative: the magnitude decides, and the
  // threshold itself counts as on.
  for (const float scale : {0.05f, 0.06f, -0.06f}) {
    test_support::IkRigFixture f = test_support::BuildIkRigFixture(scale);
    test_support::PoseHandAt(f, f.positions, f.rotations, false, test_support::kHandInChest);
    const Vector3 hand = test_support::PoseWorld(f, f.positions, f.rotations)[S::RightHand].GetPosition();
    ASSERT_TRUE(Near(hand, test_support::kHandInChest, kMetres));
    Solve(f);
    // The clearance keeps the target of its last run. Finding this exact hand position there
    // proves that it ran for this pose.
    const bool ran = f.rig->Builder()->RightClearance()->LastContext().target == hand;
    EXPECT_EQ(ran, std::fabs(scale) >= 0.06f) << scale;
    if (!ran) {
      EXPECT_TRUE(Near(test_support::PoseWorld(f, f.positions, f.rotations)[S::RightHand].GetPosition(), hand, kMetres))
          << "the arm is re-solved onto its own hand";
    }
    // Each pass of the loop builds another humanoid, so the scene is emptied first.
    engine::Scene::Clear();
  }
}

TEST_F(BodyPassTest, StandWeightRisesToOneInTwoSecondsWhileStanding) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.0f, {0.0f, 0.0f, 0.0f, 0.5f});
  // 60 steps of 1/60 s at 0.5 per second give 0.5.
  for (int frame = 0; frame < 60; ++frame) Solve(f);
  EXPECT_NEAR(f.rig->StandWeight(), 0.5f, 1e-4f);
  for (int frame = 0; frame < 59; ++frame) Solve(f);
  // After 119 steps the weight is 119/120, about 0.992.
  EXPECT_LT(f.rig->StandWeight(), 1.0f);
  Solve(f);
  // The 120th step may end a rounding error short of 1. This further one would reach 121/120, so
  // it also shows that the weight stops at 1.
  Solve(f);
  EXPECT_FLOAT_EQ(f.rig->StandWeight(), 1.0f);
  // Lifting a leg far from vertical makes the target 0: the weight falls at 0.5 per second.
  f.rotations[S::LeftUpLeg] = Quaternion::Euler(-80, 0, 0);
  // Half a second of falling at 0.5 per second takes off 0.25.
  for (int frame = 0; frame < 30; ++frame) Solve(f);
  EXPECT_NEAR(f.rig->StandWeight(), 0.75f, 1e-4f);
  const float before = f.rig->StandWeight();
  Solve(f, 0.0f);
  EXPECT_EQ(f.rig->StandWeight(), before) << "a step of 0 keeps the weight";
}

TEST_F(BodyPassTest, WithTheStepPassedTheFrameTimeDoesNotMatter) {
  std::vector<std::vector<Quaternion>> rotations;
  std::vector<std::vector<Vector3>> positions;
  for (const double frameTime : {0.0, 1.0 / 60.0, 1.0 / 30.0}) {
    // Gives the engine clock a different frame time for each run, while the step passed to the
    // solve stays kStep.
    engine::PlayerLoop::RunFrame(frameTime);
    test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f, {0.5f, 1.0f, 1.0f, 1.0f});
    f.rotations[S::LeftUpLeg] = Quaternion::Euler(-10, 0, 4);
    f.rotations[S::LeftLeg] = Quaternion::Euler(15, 0, 0);
    for (int frame = 0; frame < 20; ++frame) {
      // Every frame starts from the same input pose, so only the state held inside the rig can
      // build up over the 20 frames.
      std::vector<Vector3> p = f.positions;
      std::vector<Quaternion> r = f.rotations;
      f.rig->SolveBody(p, r, f.pose->Bones(), kStep);
      // Only the last frame is kept, when any influence of the frame time on the carried state has
      // had the longest time to grow.
      if (frame == 19) {
        positions.push_back(p);
        rotations.push_back(r);
      }
    }
    engine::Scene::Clear();
  }
  // The clock is shared by the whole process and would otherwise keep its last frame time for
  // later tests.
  engine::PlayerLoop::Reset();
  for (std::size_t run = 1; run < rotations.size(); ++run) {
    // Run 0 is the reference, and the match must be exact.
    EXPECT_EQ(positions[run], positions[0]);
    EXPECT_EQ(rotations[run], rotations[0]);
  }
}

TEST_F(BodyPassTest, LegExtensionStraightensANearlyStraightLegAndRaisesTheHips) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.0f, {1.0f, 0.0f, 0.0f, 0.0f});
  // Knees bent forward by 23 degrees: hip-to-foot 0.98 of the leg length.
  for (const int32_t upLeg : {S::LeftUpLeg, S::RightUpLeg}) {
    // The thigh goes 11.5 degrees one way and the knee turns the shin back by 23, so the shin ends
    // 11.5 degrees the other way and the foot stays almost below the hip.
    f.rotations[static_cast<std::size_t>(upLeg)] = Quaternion::Euler(-11.5f, 0, 0);
    // Relies on the skeleton numbering the lower leg right after the upper leg. The checks below
    // use + 2 for the foot in the same way.
    f.rotations[static_cast<std::size_t>(upLeg + 1)] = Quaternion::Euler(23.0f, 0, 0);
  }
  const std::vector<Matrix4x4> before = test_support::PoseWorld(f, f.positions, f.rotations);
  Solve(f);
  const std::vector<Matrix4x4> after = test_support::PoseWorld(f, f.positions, f.rotations);
  // Straightening gains about 0.87 * (1 - cos(11.5)) = 0.017 m, so a rise of 5 mm is a loose lower
  // bound.
  EXPECT_GT(after[S::Hips].GetPosition().y, before[S::Hips].GetPosition().y + 0.005f);
  for (const int32_t side : {S::LeftUpLeg, S::RightUpLeg}) {
    const std::size_t upLeg = static_cast<std::size_t>(side);
    const float legLength = 0.43f + 0.44f;
    EXPECT_NEAR((after[upLeg + 2].GetPosition() - after[upLeg].GetPosition()).magnitude(), legLength, kMetres)
        << "straight";
    EXPECT_NEAR(after[upLeg + 2].GetPosition().y, before[upLeg + 2].GetPosition().y, kMetres)
        << "the foot keeps its height";
  }
}

TEST_F(BodyPassTest, TiltSwingsTheLegsAboutThePlantedFeet) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.0f, {0.0f, 1.0f, 0.0f, 0.0f});
  // Sets the weight to full, and the step of 0 below keeps it there. Otherwise the tilt would need
  // two seconds of frames to reach its 10 degrees.
  f.rig->SetStandWeight(1.0f);
  const std::vector<Matrix4x4> before = test_support::PoseWorld(f, f.positions, f.rotations);
  Solve(f, 0.0f);
  for (const int32_t foot : {S::LeftFoot, S::RightFoot, S::LeftToeBase}) {
    EXPECT_TRUE(Near(RigWorld(f, foot), before[static_cast<std::size_t>(foot)], 1e-5f))
        << S::BoneNames[static_cast<std::size_t>(foot)];
  }
  // -10 degrees about the feet line (+x): the hips go back (-z), the thighs lean with them.
  const Vector3 hips = RigWorld(f, S::Hips).GetPosition();
  // The hips stand 0.92 m above the feet line, so they move back by 0.92 * sin(10) = 0.16 m. The
  // factor 0.01745 turns degrees into radians.
  EXPECT_NEAR(hips.z, -0.92f * std::sin(10.0f * 0.017453292f), kMetres);
  EXPECT_TRUE(SameRotation(RigWorldRotation(f, S::LeftUpLeg), Quaternion::AngleAxis(-10.0f, Vector3::right)));
  EXPECT_TRUE(SameRotation(RigWorldRotation(f, S::Spine2), Quaternion::identity)) << "the trunk does not turn";
  // The axis is optional, so it must be known to exist before it is dereferenced.
  ASSERT_TRUE(f.rig->FootLineAxis().has_value());
  EXPECT_TRUE(Near(*f.rig->FootLineAxis(), Vector3::right));
  EXPECT_TRUE(Near(f.positions[S::Hips], hips)) << "the Hips position comes from the world list";
}

TEST_F(BodyPassTest, TorsoPitchTurnsTheTrunkAndKeepsHandsHeadAndLegs) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.0f, {0.0f, 0.0f, 1.0f, 0.0f});
  f.rig->SetStandWeight(1.0f);
  const std::vector<Matrix4x4> before = test_support::PoseWorld(f, f.positions, f.rotations);
  Solve(f, 0.0f);
  // The sign is the opposite of the avatar pass, where a torso weight of 1 gives -10 degrees.
  const Quaternion pitch = Quaternion::AngleAxis(10.0f, Vector3::right);
  for (const int32_t bone : {S::Spine, S::Spine3, S::Neck1, S::LeftShoulder}) {
    EXPECT_TRUE(SameRotation(RigWorldRotation(f, bone), pitch)) << S::BoneNames[static_cast<std::size_t>(bone)];
  }
  for (const int32_t bone : {S::LeftHand, S::RightHand, S::Head, S::LeftArm}) {
    EXPECT_TRUE(SameRotation(RigWorldRotation(f, bone), Quaternion::identity))
        << S::BoneNames[static_cast<std::size_t>(bone)];
  }
  for (const int32_t bone : {S::LeftUpLeg, S::RightFoot, S::RightToeBase}) {
    EXPECT_TRUE(Near(RigWorld(f, bone), before[static_cast<std::size_t>(bone)], 1e-5f))
        << S::BoneNames[static_cast<std::size_t>(bone)];
  }
  // The written pose carries the pitch in the Hips; the head turns back against its parent.
  EXPECT_TRUE(SameRotation(f.rotations[S::Hips], pitch));
  // The spine inherits the pitch from the hips, so its own local rotation stays at identity.
  // Writing the pitch here as well would turn the trunk twice.
  EXPECT_TRUE(SameRotation(f.rotations[S::Spine], Quaternion::identity));
  EXPECT_TRUE(SameRotation(f.rotations[S::Head], Quaternion::Inverse(pitch)));
  // Hips at +10 and thighs at -10 cancel, which is how the legs keep their world pose.
  EXPECT_TRUE(SameRotation(f.rotations[S::LeftUpLeg], Quaternion::Inverse(pitch)));
}

TEST_F(BodyPassTest, HeadPitchNodsOnlyTheHead) {
  // A weight of -1 gives -10 degrees, so the head weight works in both directions.
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.0f, {0.0f, 0.0f, 0.0f, -1.0f});
  f.rig->SetStandWeight(1.0f);
  const std::vector<Quaternion> input = f.rotations;
  Solve(f, 0.0f);
  EXPECT_TRUE(SameRotation(f.rotations[S::Head], Quaternion::AngleAxis(-10.0f, Vector3::right)));
  for (const int32_t bone : S::Body25) {
    if (bone == S::Head) continue;
    EXPECT_TRUE(SameRotation(f.rotations[static_cast<std::size_t>(bone)], input[static_cast<std::size_t>(bone)]))
        << S::BoneNames[static_cast<std::size_t>(bone)];
  }
}

TEST_F(BodyPassTest, RootRotationIsWrittenBackUnchanged) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f, {1.0f, 1.0f, 1.0f, 1.0f});
  f.rotations[0] = Quaternion::Euler(0, 30, 0);
  Solve(f);
  EXPECT_TRUE(SameRotation(f.rotations[0], Quaternion::Euler(0, 30, 0)));
}

TEST_F(BodyPassTest, DegenerateLegsGiveNoNaN) {
  struct Case {
    const char* name;
    std::function<void(test_support::IkRigFixture&)> edit;
  };
  const Case cases[] = {
      {"zero-length leg",
       [](test_support::IkRigFixture& f) {
         // With both offsets at zero the hip, knee and foot coincide and the leg length is 0.
         f.humanoid.Bone(S::LeftLeg)->SetLocalPosition(Vector3::zero);
         f.humanoid.Bone(S::LeftFoot)->SetLocalPosition(Vector3::zero);
       }},
      {"foot at its hip",
       [](test_support::IkRigFixture& f) {
         // Equal 0.4 m segments and a knee folded by 180 degrees bring the foot back onto the hip:
         // -0.4 + 0.4 = 0. The leg has length, but the hip-to-foot direction has none.
         f.humanoid.Bone(S::RightLeg)->SetLocalPosition({0.0f, -0.4f, 0.0f});
         f.humanoid.Bone(S::RightFoot)->SetLocalPosition({0.0f, -0.4f, 0.0f});
         f.rotations[S::RightLeg] = Quaternion::Euler(180, 0, 0);
       }},
      {"feet at one place",
       [](test_support::IkRigFixture& f) {
         // Each hip joint is 0.09 m from the centre and the leg is 0.87 m long. Leaning each leg
         // inward by asin(0.09 / 0.87), about 5.9 degrees, makes both feet meet and leaves no line
         // between them.
         const float angle = std::asin(0.09f / 0.87f) * 57.29578f;
         f.rotations[S::LeftUpLeg] = Quaternion::Euler(0, 0, angle);
         f.rotations[S::RightUpLeg] = Quaternion::Euler(0, 0, -angle);
       }},
  };
  for (const Case& c : cases) {
    test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f, {1.0f, 1.0f, 1.0f, 1.0f});
    c.edit(f);
    f.rig->SetStandWeight(1.0f);
    // Each frame takes the previous output as its input, so a NaN from any frame would remain
    // visible in the final check.
    for (int frame = 0; frame < 3; ++frame) Solve(f);
    EXPECT_TRUE(test_support::AllFinite(f.rotations)) << c.name;
    EXPECT_TRUE(test_support::AllFinite(f.positions)) << c.name;
    // The stand weight outlives the frame, so a NaN stored in it would spoil every later solve.
    EXPECT_TRUE(std::isfinite(f.rig->StandWeight())) << c.name;
    engine::Scene::Clear();
  }
}

}  // namespace
}  // namespace appweave
