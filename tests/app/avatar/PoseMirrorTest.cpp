#include "app/avatar/PoseMirror.h"

#include <gtest/gtest.h>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;

constexpr float kRoundTripTolerance = 1e-5f;  // matrix elements after mirroring twice

// A star of bones under a centre root at the origin: bone i + 1 at positions[i] (metres).
struct Star {
  std::vector<Matrix4x4> locals{Matrix4x4::identity};
  std::vector<int32_t> parents{-1};
  std::vector<std::string> names{"Root"};

  void Add(const std::string& name, Vector3 position, Vector3 scale = Vector3::one, int32_t parent = 0) {
    locals.push_back(Matrix4x4::TRS(position, Quaternion::identity, scale));
    parents.push_back(parent);
    names.push_back(name);
  }
};

void ExpectMutualPartners(const PoseMirror& mirror) {
  for (int32_t i = 0; i < mirror.BoneCount(); ++i) {
    const int32_t p = mirror.Partner(i);
    if (p >= 0) {
      EXPECT_EQ(mirror.Partner(p), i) << "bone " << i;
    }
  }
}

// A pose of the rig: its rest locals with every bone turned a little, differently per bone.
std::vector<Matrix4x4> TurnedPose(const std::vector<Matrix4x4>& rest) {
  std::vector<Matrix4x4> pose(rest);
  for (size_t i = 0; i < pose.size(); ++i) {
    const auto f = static_cast<float>(i);
    pose[i] = pose[i] * Matrix4x4::TRS({0.01f * f, 0.0f, 0.0f}, Quaternion::Euler(3.0f * f, 7.0f - f, 2.0f), Vector3::one);
  }
  return pose;
}

class PoseMirrorTest : public test_support::SceneTest {};

TEST_F(PoseMirrorTest, HumanoidPairsCentreBonesWithThemselvesAndSidesByName) {
  const auto f = test_support::BuildHumanoid();
  // A tail off the centre plane without a twin, with a child: both stay unmirrored.
  const Ref<Transform> tail = GameObject::Create("Tail")->transform();
  tail->SetParent(f.Bone(S::Hips), false);
  tail->SetLocalPosition({0.05f, -0.1f, -0.1f});
  const Ref<Transform> tailTip = GameObject::Create("TailTip")->transform();
  tailTip->SetParent(tail, false);
  tailTip->SetLocalPosition({0.0f, -0.2f, -0.1f});
  auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  const PoseMirror& mirror = *rig->Mirror();
  const int32_t tailIndex = rig->IndexOfTransform(tail);
  const int32_t tipIndex = rig->IndexOfTransform(tailTip);

  for (int32_t bone = 0; bone <= S::Head; ++bone) {
    EXPECT_TRUE(mirror.OnCentre(bone)) << bone;
    EXPECT_EQ(mirror.Partner(bone), bone);
  }
  for (const auto& [left, right] : {std::pair{S::LeftArm, S::RightArm}, std::pair{S::LeftHandPinky3, S::RightHandPinky3},
                                   std::pair{S::LeftToeBase, S::RightToeBase}}) {
    EXPECT_EQ(mirror.Partner(rig->IndexOfTransform(f.Bone(left))), rig->IndexOfTransform(f.Bone(right)));
  }
  EXPECT_EQ(mirror.Partner(tailIndex), -1);
  EXPECT_TRUE(mirror.Excluded(tailIndex));
  EXPECT_TRUE(mirror.Excluded(tipIndex));
  ExpectMutualPartners(mirror);

  // Mirroring twice restores every paired bone; the unpaired subtree is never changed.
  const std::vector<Matrix4x4> pose = TurnedPose(rig->LocalMatrices());
  std::vector<Matrix4x4> once;
  std::vector<Matrix4x4> twice;
  rig->Mirror()->MirrorPose(pose, once);
  rig->Mirror()->MirrorPose(once, twice);
  ASSERT_EQ(twice.size(), pose.size());
  for (size_t i = 0; i < pose.size(); ++i) EXPECT_TRUE(Near(twice[i], pose[i], kRoundTripTolerance)) << i;
  EXPECT_TRUE(Near(once[static_cast<size_t>(tailIndex)], pose[static_cast<size_t>(tailIndex)], kRoundTripTolerance));
  EXPECT_TRUE(Near(once[static_cast<size_t>(tipIndex)], pose[static_cast<size_t>(tipIndex)], kRoundTripTolerance));
}

TEST_F(PoseMirrorTest, EveryNamingStylePairsTheSides) {
  for (auto style : test_support::kAllBoneNameStyles) {
    const auto f = test_support::BuildHumanoid({.style = style, .variant = test_support::HumanoidVariant::Extended70});
    auto rig = f.avatar->AddComponent<RestPoseSolver>();
    ASSERT_TRUE(rig->ComputeRestPose());
    const PoseMirror& mirror = *rig->Mirror();
    for (int32_t i = 0; i < mirror.BoneCount(); ++i) EXPECT_FALSE(mirror.Excluded(i)) << rig->BoneNames()[static_cast<size_t>(i)];
    EXPECT_EQ(mirror.Partner(rig->IndexOfTransform(f.Bone(S::LeftForeArm))), rig->IndexOfTransform(f.Bone(S::RightForeArm)))
        << test_support::StyleName(style);
    ExpectMutualPartners(mirror);
    engine::Scene::Clear();
  }
}

TEST(PoseMirrorGeometryTest, GeometricPairsNeedAMatrixDistanceBelowTheLimit) {
  struct Case {
    float scale;  // x scale of the left bone; the right one has 1
    bool paired;
  };
  for (const Case c : {Case{1.0199f, true}, Case{1.0201f, false}, Case{0.9801f, true}, Case{0.9799f, false}}) {
    Star star;
    star.Add("a", {0.3f, 1.0f, 0.0f});
    star.Add("b", {-0.3f, 1.0015f, 0.001f}, {c.scale, 1.0f, 1.0f});
    const PoseMirror mirror(star.locals, star.parents, &star.names);
    EXPECT_EQ(mirror.Partner(1) == 2, c.paired) << c.scale;
  }
  // Two candidates at the same distance: the earlier one is taken.
  Star tie;
  tie.Add("a", {0.3f, 1.0f, 0.0f});
  tie.Add("b", {-0.3f, 1.0f, 0.0f});
  tie.Add("c", {-0.3f, 1.0f, 0.0f});
  const PoseMirror mirror(tie.locals, tie.parents, &tie.names);
  EXPECT_EQ(mirror.Partner(1), 2);
  EXPECT_EQ(mirror.Partner(3), -1);
}

TEST(PoseMirrorNameTest, NamePairsStayMutualWhenTwoCandidatesMatch) {
  // "LeftArm_L" has the candidates "RightArm_L" (word swap) and "LeftArm_R" (token swap); the
  // first one that names an unpaired bone wins, and the other bone stays unpaired.
  Star star;
  star.Add("LeftArm_L", {0.4f, 1.0f, 0.0f});
  star.Add("RightArm_L", {-0.7f, 1.0f, 0.0f});
  star.Add("LeftArm_R", {0.9f, 1.0f, 0.0f});
  const PoseMirror mirror(star.locals, star.parents, &star.names);
  EXPECT_EQ(mirror.Partner(1), 2);
  EXPECT_EQ(mirror.Partner(2), 1);
  EXPECT_EQ(mirror.Partner(3), -1);
  ExpectMutualPartners(mirror);
}

TEST(PoseMirrorNameTest, CaseBlindLookupTakesTheFirstAndMissingNamesSkipNamePairing) {
  Star star;
  star.Add("LeftHand", {0.4f, 1.0f, 0.0f});
  star.Add("lefthand", {0.5f, 1.0f, 0.0f});
  star.Add("RightHand", {-0.7f, 1.0f, 0.0f});
  const PoseMirror named(star.locals, star.parents, &star.names);
  EXPECT_EQ(named.IndexOfName("LEFTHAND"), 1);
  EXPECT_EQ(named.Partner(3), 1);

  std::vector<std::string> fewer(star.names.begin(), star.names.end() - 1);
  const PoseMirror unnamed(star.locals, star.parents, &fewer);
  EXPECT_EQ(unnamed.IndexOfName("LeftHand"), -1);
  EXPECT_EQ(unnamed.Partner(3), -1);
  EXPECT_EQ(unnamed.Partner(0), 0);  // centre pairing still runs
}

TEST(PoseMirrorCentreTest, HipsOffTheMirrorPlaneTakeTheMirroredPositionAndTurn) {
  constexpr float kMirrorTolerance = 1e-5f;  // matrix elements
  // Root and hips on the centre plane at rest, legs on either side of the hips. Every rest
  // rotation is identity, so the neutral frames are the rig's own and the expected matrices are
  // plain reflections through x = 0.
  Star rig;
  rig.Add("Hips", {0.0f, 1.0f, 0.0f});
  rig.Add("LeftUpLeg", {0.1f, -0.05f, 0.0f}, Vector3::one, 1);
  rig.Add("RightUpLeg", {-0.1f, -0.05f, 0.0f}, Vector3::one, 1);
  PoseMirror mirror(rig.locals, rig.parents, &rig.names);
  ASSERT_EQ(mirror.Partner(1), 1);
  ASSERT_EQ(mirror.Partner(2), 3);

  // The performer stepped 0.3 m to +x and 0.2 m forward, turned 30 degrees about the vertical,
  // and lifted the left leg sideways 20 degrees about z.
  std::vector<Matrix4x4> pose = rig.locals;
  pose[1] = Matrix4x4::TRS({0.3f, 1.0f, 0.2f}, Quaternion::Euler(0, 30, 0), Vector3::one);
  pose[2] = Matrix4x4::TRS({0.1f, -0.05f, 0.0f}, Quaternion::Euler(0, 0, 20), Vector3::one);
  std::vector<Matrix4x4> mirrored;
  mirror.MirrorPose(pose, mirrored);

  // Hips: x = 0.3 goes to -0.3, y and z stay; a turn about y is reversed (-30), since the
  // reflection keeps the y axis and flips the handedness.
  EXPECT_TRUE(Near(mirrored[1],
                   Matrix4x4::TRS({-0.3f, 1.0f, 0.2f}, Quaternion::Euler(0, -30, 0), Vector3::one),
                   kMirrorTolerance));
  // The root did not move and stays where it is.
  EXPECT_TRUE(Near(mirrored[0], Matrix4x4::identity, kMirrorTolerance));
  // The sides exchange: the right leg lifts by the reflected turn about z (-20) at its own rest
  // offset, the left leg takes the right's rest pose.
  EXPECT_TRUE(Near(mirrored[3],
                   Matrix4x4::TRS({-0.1f, -0.05f, 0.0f}, Quaternion::Euler(0, 0, -20), Vector3::one),
                   kMirrorTolerance));
  EXPECT_TRUE(Near(mirrored[2], rig.locals[2], kMirrorTolerance));
}

TEST(PoseMirrorContractTest, RejectsAbsentOrMismatchedInput) {
  EXPECT_THROW(PoseMirror(nullptr, nullptr, nullptr), ArgumentMissingError);
  const std::vector<Matrix4x4> locals(2, Matrix4x4::identity);
  const std::vector<int32_t> oneParent{-1};
  EXPECT_THROW(PoseMirror(locals, oneParent, nullptr), InvalidDataError);

  const std::vector<Matrix4x4> none;
  const std::vector<int32_t> noParents;
  PoseMirror empty(none, noParents, nullptr);
  std::vector<Matrix4x4> output{Matrix4x4::identity};
  EXPECT_THROW(empty.MirrorPose(locals, output), InvalidDataError);
  EXPECT_EQ(output.size(), 1u);  // untouched
  empty.MirrorPose({}, output);
  EXPECT_TRUE(output.empty());
}

TEST(PoseMirrorContractTest, NeutralFramesRoundTrip) {
  Star star;
  star.Add("LeftArm", {0.4f, 1.0f, 0.0f});
  star.locals[1] = Matrix4x4::TRS({0.4f, 1.0f, 0.0f}, Quaternion::Euler(0, 0, 30), {1.0f, 2.0f, 1.0f});
  star.Add("RightArm", {-0.4f, 1.0f, 0.0f});
  const PoseMirror mirror(star.locals, star.parents, &star.names);
  // The rest pose in neutral frames is the neutral locals; and back again.
  std::vector<Matrix4x4> neutral;
  std::vector<Matrix4x4> model;
  mirror.ToNeutralLocals(star.locals, neutral);
  for (size_t i = 0; i < neutral.size(); ++i) EXPECT_TRUE(Near(neutral[i], mirror.NeutralLocals()[i], 1e-5f)) << i;
  mirror.ToModelLocals(neutral, model);
  for (size_t i = 0; i < model.size(); ++i) EXPECT_TRUE(Near(model[i], star.locals[i], 1e-5f)) << i;
  EXPECT_EQ(PoseMirror::ReflectMatrix(star.locals[1])(0, 3), -0.4f);
}

}  // namespace
}  // namespace appweave
