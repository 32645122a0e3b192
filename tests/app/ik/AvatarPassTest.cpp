/*
 * Checks the static avatar pass of the IK rig, which turns a rest pose into a new list of local
 * matrices from four weights: knee, tilt, torso and head. Each test starts from the rest locals of
 * a fresh test humanoid, edits or weights them, and judges most results in world space, where
 * planted feet and kept orientations can be read directly. The pass takes its input as a parameter
 * and writes only to the output list, so the tests can compare calls for exact equality, also from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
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

constexpr float kMetres = 1e-5f;
constexpr float kLegLength = 0.43f + 0.44f;  // thigh + shin of the test humanoid

// Holds the rest locals in rig order and the rig index of each named bone, both made anew for
// every test, so a test may edit rest_ without touching the others.
class AvatarPassTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    humanoid_ = test_support::BuildHumanoid();
    rest_ = test_support::RigRestLocals(humanoid_);
    bones_ = RigBoneIndices::FromBoneToRig(BuildBoneToRig());
  }

  // World matrices of a rig-order local list (standard parents).
  static std::vector<Matrix4x4> World(const std::vector<Matrix4x4>& locals) {
    // Parents must come before their children in rig order: the product reads the parent's world
    // matrix from the entries already pushed.
    std::vector<Matrix4x4> world;
    for (std::size_t i = 0; i < locals.size(); ++i) {
      // Two index spaces meet here. Body25 turns the rig index into a skeleton bone,
      // StandardParents gives that bone's parent, and BuildBoneToRig turns the parent back into a
      // rig index. A negative parent marks the root, whose local matrix is already its world
      // matrix.
      const int32_t parent = S::StandardParents[static_cast<std::size_t>(S::Body25[i])];
      world.push_back(parent < 0 ? locals[i]
                                 : world[static_cast<std::size_t>(BuildBoneToRig()[static_cast<std::size_t>(parent)])] *
                                       locals[i]);
    }
    return world;
  }
  Vector3 At(const std::vector<Matrix4x4>& world, int32_t rig) const {
    return world[static_cast<std::size_t>(rig)].GetPosition();
  }

  std::vector<Matrix4x4> Solve(float knee, float tilt, float torso, float head) const {
    std::vector<Matrix4x4> out;
    IkRig::SolveAvatar(rest_, out, knee, tilt, torso, head);
    return out;
  }

  test_support::HumanoidFixture humanoid_;
  std::vector<Matrix4x4> rest_;
  RigBoneIndices bones_;
};

TEST_F(AvatarPassTest, KneeBendLowersTheHipsAndKeepsTheFeetAtStraightLegHeight) {
  const std::vector<Matrix4x4> before = World(rest_);
  const std::vector<Matrix4x4> after = World(Solve(1.0f, 0.0f, 0.0f, 0.0f));
  // The full knee weight lowers the hips by 3 % of the leg: 0.03 * 0.87 = 0.0261 m.
  EXPECT_NEAR(At(after, bones_.Hips).y, At(before, bones_.Hips).y - 0.03f * kLegLength, kMetres);
  for (const LegBoneIndices leg : {bones_.LeftLegChain(), bones_.RightLegChain()}) {
    // The hip is taken from the rest pose and the foot from the result. The foot belongs 0.87 m
    // below where the hip was, while the hip itself has dropped 0.0261 m, so the leg spans only
    // about 0.844 m and the knee has to bend.
    const Vector3 hip = At(before, leg.UpLeg);
    const Vector3 foot = At(after, leg.Foot);
    EXPECT_NEAR(foot.x, hip.x, kMetres);
    EXPECT_NEAR(foot.z, hip.z, kMetres) << "directly below the hip joint";
    EXPECT_NEAR(foot.y, hip.y - kLegLength, kMetres);
    EXPECT_GT(At(after, leg.Leg).z, 0.01f) << "the knee bends toward +z";
  }
}

TEST_F(AvatarPassTest, ZeroWeightsLeaveStraightLegsAndTheRestInPlace) {
  const std::vector<Matrix4x4> out = Solve(0.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_EQ(out.size(), rest_.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(Near(out[i], rest_[i], kMetres)) << "rig bone " << i;
  // A second call gives the same output, and the seam's entry the same as the static one.
  EXPECT_EQ(Solve(0.0f, 0.0f, 0.0f, 0.0f), out);
  const auto rig = std::make_shared<IkRig>();
  std::vector<Matrix4x4> viaSeam;
  static_cast<IIkRig&>(*rig).SolveAvatar(rest_, viaSeam, {1.0f, 1.0f, 1.0f, 1.0f});
  EXPECT_EQ(viaSeam, Solve(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(AvatarPassTest, WrongInputSizeIsAnIndexErrorBeforeTheOutputIsTouched) {
  // One entry serves as a marker: had the pass cleared or resized the output before checking the
  // input size, the count would no longer be 1.
  std::vector<Matrix4x4> out{Matrix4x4::identity};
  EXPECT_THROW(IkRig::SolveAvatar(std::span(rest_).first(24), out, 1, 1, 1, 1), IndexError);
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(AvatarPassTest, FootTiltSwingsTheLegsForwardAboutTheFeetLine) {
  const std::vector<Matrix4x4> straight = World(Solve(0.0f, 0.0f, 0.0f, 0.0f));
  const std::vector<Matrix4x4> tilted = World(Solve(0.0f, 1.0f, 0.0f, 0.0f));
  // Ten degrees about +x carry up toward +z. Over the leg length alone that is 0.87 * sin(10) =
  // 0.15 m, well past the bound of 0.1.
  EXPECT_GT(At(tilted, bones_.Hips).z, 0.1f) << "the hips move toward their +z";
  EXPECT_TRUE(SameRotation(tilted[static_cast<std::size_t>(bones_.LeftUpLeg)].rotation(),
                           Quaternion::AngleAxis(10.0f, Vector3::right)));
  EXPECT_TRUE(SameRotation(tilted[static_cast<std::size_t>(bones_.RightLeg)].rotation(),
                           Quaternion::AngleAxis(10.0f, Vector3::right)));
  EXPECT_TRUE(SameRotation(tilted[static_cast<std::size_t>(bones_.Spine2)].rotation(), Quaternion::identity));
  // The feet keep their orientation; their place moves only by the kept local offsets (the pass
  // plants them in its world list, the written locals keep every bone's translation).
  for (const int32_t foot : {bones_.LeftFoot, bones_.RightFoot}) {
    EXPECT_TRUE(SameRotation(tilted[static_cast<std::size_t>(foot)].rotation(), Quaternion::identity));
    EXPECT_TRUE(Near(At(tilted, foot), At(straight, foot), 0.01f));
  }
}

TEST_F(AvatarPassTest, TorsoAndHeadPitch) {
  const std::vector<Matrix4x4> straight = World(Solve(0.0f, 0.0f, 0.0f, 0.0f));
  const std::vector<Matrix4x4> pitched = World(Solve(0.0f, 0.0f, 1.0f, 0.0f));
  // A positive torso weight gives a negative angle about +x, which takes up toward -z: the trunk
  // leans back.
  const Quaternion pitch = Quaternion::AngleAxis(-10.0f, Vector3::right);
  for (const int32_t rig : {bones_.Hips, bones_.Spine1, bones_.Neck, bones_.RightShoulder}) {
    EXPECT_TRUE(SameRotation(pitched[static_cast<std::size_t>(rig)].rotation(), pitch)) << "rig bone " << rig;
  }
  // The head and arms hang on pitched parents, yet their world rotation must stay at identity, so
  // the pass has to turn them back locally.
  for (const int32_t rig : {bones_.Head, bones_.LeftArm, bones_.RightHand}) {
    EXPECT_TRUE(SameRotation(pitched[static_cast<std::size_t>(rig)].rotation(), Quaternion::identity)) << rig;
  }
  // The arms follow their shoulders.
  const Vector3 shoulder = At(pitched, bones_.LeftShoulder);
  EXPECT_NEAR((At(pitched, bones_.LeftArm) - shoulder).magnitude(), 0.13f, kMetres);
  EXPECT_LT(At(pitched, bones_.Head).z, -0.05f) << "a backward lean carries the head back";
  // The legs keep their orientation under the pitched hips.
  for (const int32_t rig : {bones_.LeftUpLeg, bones_.LeftFoot, bones_.RightToeBase}) {
    EXPECT_TRUE(SameRotation(pitched[static_cast<std::size_t>(rig)].rotation(),
                             straight[static_cast<std::size_t>(rig)].rotation()))
        << rig;
  }

  // These are local matrices, not world ones. The head's parents are unturned here, so its local
  // rotation is the nod itself, and every other bone must match the unweighted result exactly.
  const std::vector<Matrix4x4> nodded = Solve(0.0f, 0.0f, 0.0f, 1.0f);
  const std::vector<Matrix4x4> plain = Solve(0.0f, 0.0f, 0.0f, 0.0f);
  for (std::size_t i = 0; i < nodded.size(); ++i) {
    if (static_cast<int32_t>(i) == bones_.Head) {
      EXPECT_TRUE(SameRotation(nodded[i].rotation(), pitch));
    } else {
      EXPECT_EQ(nodded[i], plain[i]) << "rig bone " << i;
    }
  }
}

TEST_F(AvatarPassTest, FeetAtOnePlaceSkipTheTilt) {
  // Both hip joints at one place: the leg step puts both feet straight below it.
  rest_[static_cast<std::size_t>(bones_.LeftUpLeg)].m03 = 0.0f;
  // m03 is the x translation, so both hip joints now lie on the centre plane.
  rest_[static_cast<std::size_t>(bones_.RightUpLeg)].m03 = 0.0f;
  const std::vector<Matrix4x4> tilted = Solve(0.0f, 1.0f, 0.0f, 0.0f);
  // The line between the feet has no length and so gives no axis to tilt about. The result must
  // equal the one for weight 0 exactly, not just nearly.
  EXPECT_EQ(tilted, Solve(0.0f, 0.0f, 0.0f, 0.0f));
  for (const Matrix4x4& m : tilted) {
    for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(m[e]));
  }
}

TEST_F(AvatarPassTest, ConcurrentPassesAgree) {
  const std::vector<Matrix4x4> expected = Solve(1.0f, 0.5f, 0.3f, -0.2f);
  // Each thread writes its own bool in a std::array, which are separate memory locations. A
  // std::vector<bool> packs its bits together, and these writes would race.
  std::array<bool, 4> same{};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < same.size(); ++t) {
    // The index is captured by value because the loop goes on changing it. Everything else is
    // captured by reference, which holds because the threads are joined before those locals end.
    threads.emplace_back([&, t] {
      bool ok = true;
      for (int i = 0; i < 50; ++i) {
        std::vector<Matrix4x4> out;
        IkRig::SolveAvatar(rest_, out, 1.0f, 0.5f, 0.3f, -0.2f);
        ok = ok && out == expected;
      }
      same[t] = ok;
    });
  }
  // The flags may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  for (const bool ok : same) EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace appweave
