// The built-in clip set on the test humanoid as the studio character: entry 0 and failed loads,
// the hand clip mirrored onto the left hand, a finger without a track left at rest, the later of
// two tracks on one bone, the rig description, instances and their tear-down, and sampling
// without allocations once warm.
#include "app/ui/browser/BuiltInClipSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "app/core/AvatarServices.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/ik/ChainGeometrySolverHost.h"
#include "app/ik/HandChainModel.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace appweave::browser {
namespace {

using engine::Quaternion;
using engine::Vector3;
constexpr float kTolQ = 1e-4f;
constexpr float kTolM = 1e-5f;

void ExpectQuat(Quaternion got, Quaternion want) {
  EXPECT_NEAR(got.x, want.x, kTolQ);
  EXPECT_NEAR(got.y, want.y, kTolQ);
  EXPECT_NEAR(got.z, want.z, kTolQ);
  EXPECT_NEAR(got.w, want.w, kTolQ);
}

class BuiltInClipSetTest : public ::testing::Test {
 protected:
  // The application's avatar services give every bound character its bone mapping, as at start-up.
  void SetUp() override {
    AvatarServicesSeam::Install(std::make_shared<AvatarServices>());
    fixture = test_support::BuildIkRigFixture(1.0f);
  }
  void TearDown() override {
    set.reset();
    engine::Object::DestroyImmediate(fixture.humanoid.avatar);
    AvatarServicesSeam::Install(nullptr);
  }

  std::string BoneName(std::int32_t bone) const { return fixture.humanoid.Bone(bone)->gameObject()->name(); }

  // A clip of 4 frames of 0.25 s whose tracks name the given bones; track k turns about axis by
  // (k + 1) x 10° x the frame number.
  ClipAsset Clip(const std::vector<std::int32_t>& bones, Vector3 axis = Vector3(1, 0, 0)) const {
    LoopingMotionClip clip;
    clip.frameInterval = 0.25f;
    clip.frameCount = 4;
    for (std::size_t k = 0; k < bones.size(); ++k) {
      LoopingMotionTrack track;
      track.name = BoneName(bones[k]);
      track.headerVector = Vector3(0.1f * static_cast<float>(k + 1), 0.2f, 0.3f);
      for (int f = 0; f <= clip.frameCount; ++f) {
        track.rotations.push_back(
            Quaternion::AngleAxis(10.0f * static_cast<float>((k + 1) * f), axis));
      }
      clip.tracks.push_back(std::move(track));
    }
    return ClipAsset{"clip.lmc1", LoopingMotionClip::Encode(clip)};
  }

  void Make(std::optional<ClipAsset> body, std::optional<ClipAsset> hand) {
    set = std::make_unique<BuiltInClipSet>(
        fixture.humanoid.avatar,
        [this, body] {
          ++loads;
          return body;
        },
        [this, hand] {
          ++loads;
          return hand;
        });
  }

  Quaternion Local(std::int32_t entry, std::int32_t bone) {
    return set->GetCharacter(entry).Pose->Bones()[static_cast<std::size_t>(bone)].Transform()->localRotation();
  }

  test_support::IkRigFixture fixture;
  std::unique_ptr<BuiltInClipSet> set;
  int loads = 0;
};

TEST_F(BuiltInClipSetTest, EntryZeroLoadsNothingAndFailedEntriesStayUnavailable) {
  ClipAsset broken{"broken.lmc1", {'L', 'M', 'C', '1', 1, 2}};
  Make(std::nullopt, broken);
  EXPECT_TRUE(set->IsAvailable(0));
  EXPECT_FALSE(set->GetLoadError(0));
  EXPECT_EQ(set->GetDuration(0), 0.0f);
  set->SamplePose(0, 1.0f);
  EXPECT_EQ(loads, 0);

  EXPECT_FALSE(set->IsAvailable(1));
  EXPECT_EQ(set->GetLoadError(1), std::optional<std::string>("The built-in clip \"Whole body\" is missing."));
  EXPECT_EQ(set->GetDuration(1), 0.0f);
  EXPECT_FALSE(set->IsAvailable(7));  // any number but 1 is the hand entry
  EXPECT_EQ(set->GetLoadError(2), std::optional<std::string>("broken.lmc1 could not be loaded."));
  ASSERT_EQ(set->GetMessages().size(), 1u);
  EXPECT_EQ(set->GetMessages()[0].rfind("broken.lmc1 could not be loaded. (", 0), 0u) << set->GetMessages()[0];
  set->SamplePose(2, 0.5f);
  EXPECT_EQ(loads, 2);  // each tried once, never again
}

TEST_F(BuiltInClipSetTest, TheHandClipIsMirroredOntoTheLeftHandAndAnUndrivenFingerRests) {
  std::vector<std::int32_t> right;
  for (std::int32_t bone : BuiltInClipSet::RightFingers()) {
    if (bone != 14) right.push_back(bone);
  }
  // Turning about an axis off x, so that the mirror's sign of each component shows.
  const Vector3 axis = Vector3(0.2f, 0.6f, 0.8f).normalized();
  Make(std::nullopt, Clip(right, axis));
  ASSERT_TRUE(set->IsAvailable(2)) << *set->GetLoadError(2);
  EXPECT_NEAR(set->GetDuration(2), 1.0f, kTolM);
  // Bone 14 has no track: the right side's chains are not all driven, and the left has none.
  EXPECT_EQ(set->GetMessages().size(), 2u);
  const Quaternion rest14 = Local(2, 14);
  const Quaternion rest33 = Local(2, 33);
  const Quaternion restSpine = Local(2, 2);
  set->SamplePose(2, 0.5f);
  for (std::int32_t i = 0; i < BuiltInClipSet::kFingerCount; ++i) {
    const std::int32_t r = BuiltInClipSet::RightFingers()[static_cast<std::size_t>(i)];
    const std::int32_t l = BuiltInClipSet::LeftFingers()[static_cast<std::size_t>(i)];
    SCOPED_TRACE(r);
    const Quaternion q = Local(2, r);
    ExpectQuat(Local(2, l), Quaternion(q.x, -q.y, -q.z, q.w));
  }
  // The first track at frame 2: 20° about the axis; its left partner (x, -y, -z, w).
  const Quaternion q13 = Quaternion::AngleAxis(20.0f, axis);
  ExpectQuat(Local(2, 13), q13);
  ExpectQuat(Local(2, 32), Quaternion(q13.x, -q13.y, -q13.z, q13.w));
  ExpectQuat(Local(2, 14), rest14);
  ExpectQuat(Local(2, 33), rest33);
  ExpectQuat(Local(2, 2), restSpine);
}

TEST_F(BuiltInClipSetTest, TheFittedFingerChainsAreWrittenBackIntoEveryStoredFrame) {
  // Every right finger has a track turning about an axis off the fingers' bend axis, so the
  // chain fit changes the rotations. The rest pose the set fits from: the hidden character's
  // rotations before any sampling and the bone mapping's positions.
  const Vector3 axis = Vector3(0.2f, 0.6f, 0.8f).normalized();
  const std::vector<std::int32_t> right(BuiltInClipSet::RightFingers().begin(), BuiltInClipSet::RightFingers().end());
  const ClipAsset asset = Clip(right, axis);
  Make(std::nullopt, asset);
  ASSERT_TRUE(set->IsAvailable(2)) << *set->GetLoadError(2);
  ASSERT_EQ(set->GetMessages().size(), 1u);  // the left hand has no tracks: only its chains are left alone
  const CharacterParts& character = set->GetCharacter(2);
  const auto bones = character.Pose->Bones();
  const engine::Ref<RestPoseSolver> mapping = character.Object->GetComponentInChildren<RestPoseSolver>(true);
  ASSERT_NE(mapping, nullptr);
  std::vector<Quaternion> rest;
  std::vector<Vector3> restPositions;
  for (const BoneHandle& bone : bones) {
    rest.push_back(bone.Transform()->localRotation());
    restPositions.push_back(
        mapping->LocalPositions().at(static_cast<std::size_t>(mapping->IndexOfTransform(bone.Transform()))));
  }
  const HandChainModel geometry = HandChainModel::Build(rest, restPositions, BuiltInClipSet::LeftFingers(),
                                                        BuiltInClipSet::RightFingers(), 0, BuiltInClipSet::kTipLength);
  // Each stored frame fitted on its own from the rest pose: what the clip must hold afterwards.
  const LoopingMotionClip raw = LoopingMotionClip::Load(asset.Bytes);
  LoopingMotionClip fitted = raw;
  ChainGeometrySolverHost host;
  for (int f = 0; f <= raw.frameCount; ++f) {
    std::vector<Quaternion> current = rest;
    std::vector<Quaternion> solved = rest;
    for (std::size_t k = 0; k < right.size(); ++k) current[static_cast<std::size_t>(right[k])] = raw.tracks[k].rotations[f];
    std::vector<std::int32_t> changed;
    host.SolveAll(geometry, 1, current, ChainGeometryParams::Default, solved, changed);
    ASSERT_EQ(changed.size(), 15u);
    for (std::size_t k = 0; k < right.size(); ++k) {
      fitted.tracks[k].rotations[f] = solved[static_cast<std::size_t>(right[k])];
    }
  }
  // The frames at their own times, and 0.9 s, which blends frame 3 into frame 0 as the clip loops
  // (sampling never reads the stored frame at the frame count, so its fit cannot be seen here).
  for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 0.9f}) {
    SCOPED_TRACE(t);
    set->SamplePose(2, t);
    const auto [pair, fraction] = fitted.GetFramePair(t);
    float largestFit = 0.0f;
    for (std::size_t k = 0; k < right.size(); ++k) {
      SCOPED_TRACE(right[k]);
      const Quaternion want = fitted.tracks[k].SampleRotation(pair, fraction);
      ExpectQuat(Local(2, right[k]), want);
      largestFit = std::max(largestFit, Quaternion::Angle(want, raw.tracks[k].SampleRotation(pair, fraction)));
    }
    if (t > 0.0f) {
      EXPECT_GT(largestFit, 1.0f);  // the fit moved some finger by more than a degree
    }
  }
}

TEST_F(BuiltInClipSetTest, TheLaterOfTwoTracksOnOneBoneIsWrittenAndTheRigDescriptionTakesTheVectors) {
  // Tracks 0 and 1 both name bone 13 (10° and 20° a frame); track 2 names bone 3.
  ClipAsset asset = Clip({13, 13, 3});
  Make(asset, std::nullopt);
  ASSERT_TRUE(set->IsAvailable(1)) << *set->GetLoadError(1);
  set->SamplePose(1, 0.25f);
  ExpectQuat(Local(1, 13), Quaternion::AngleAxis(20.0f, Vector3(1, 0, 0)));
  // Offset i is bone i + 1's: the first track naming it, x negated.
  const TakeDetails description = set->GetRigDescription(1);
  EXPECT_NEAR(description.Offsets[12].x, -0.1f, kTolM);
  EXPECT_NEAR(description.Offsets[12].y, 0.2f, kTolM);
  EXPECT_NEAR(description.Offsets[2].x, -0.3f, kTolM);
  EXPECT_EQ(description.Offsets[5], TakeDetails::DefaultOffsets()[5]);
}

// A studio character of five bones (its own object and a chain named as the humanoid's bones 1 to
// 4) against a clip naming those bones: the rig description stops at the character's last bone,
// and the clip is refused by its bone count.
TEST_F(BuiltInClipSetTest, ACharacterWithFewerBonesThanTheDescriptionIsRefusedByItsBoneCount) {
  const engine::Ref<engine::GameObject> shortTemplate = engine::GameObject::Create("Short");
  engine::Ref<engine::Transform> parent = shortTemplate->transform();
  for (std::int32_t bone = 1; bone <= 4; ++bone) {
    const auto child = engine::GameObject::Create(BoneName(bone));
    child->transform()->SetParent(parent, false);
    child->transform()->SetLocalPositionAndRotation(Vector3(0, 0.1f, 0), Quaternion::identity);
    parent = child->transform();
  }
  shortTemplate->AddComponent<SkeletonPose>()->InitAll();
  set = std::make_unique<BuiltInClipSet>(
      shortTemplate, [this] { return std::optional<ClipAsset>(Clip({1, 2, 3, 4})); },
      [] { return std::optional<ClipAsset>(); });
  EXPECT_FALSE(set->IsAvailable(1));
  EXPECT_EQ(set->GetLoadError(1), std::optional<std::string>("clip.lmc1 could not be loaded."));
  ASSERT_EQ(set->GetMessages().size(), 1u);
  EXPECT_EQ(set->GetMessages()[0],
            "clip.lmc1 could not be loaded. (the studio character has 5 bones, not " +
                std::to_string(BuiltInClipSet::kBoneCount) + ")");
  set.reset();
  engine::Object::DestroyImmediate(shortTemplate);
}

// The tracks find their bones through the character's bone mapping: a character bound without
// one cannot take a clip with tracks.
TEST_F(BuiltInClipSetTest, ACharacterWithoutABoneMappingIsRefusedForAClipWithTracks) {
  AvatarServicesSeam::Install(nullptr);
  Make(Clip({13, 3}), std::nullopt);
  EXPECT_FALSE(set->IsAvailable(1));
  ASSERT_EQ(set->GetMessages().size(), 1u);
  EXPECT_EQ(set->GetMessages()[0], "clip.lmc1 could not be loaded. (the studio character has no bone mapping)");
}

TEST_F(BuiltInClipSetTest, InstancesFollowAreRemadeAndAreDestroyedEvenWithoutTheirCharacter) {
  Make(Clip({13, 3}), std::nullopt);
  const auto instance = set->EnsureInstance(1);
  ASSERT_TRUE(instance != nullptr);
  EXPECT_FALSE(instance->activeSelf());
  EXPECT_TRUE(set->EnsureInstance(1) == instance);
  EXPECT_TRUE(set->GetInstanceTransform(1) != nullptr);
  // The copy's bones in bone order, its own and not the hidden character's; the first's parent is
  // the instance's root.
  std::vector<engine::Ref<engine::Transform>> bones{engine::Ref<engine::Transform>()};
  set->ReadInstanceBones(1, bones);
  ASSERT_EQ(bones.size(), set->GetCharacter(1).Pose->Bones().size());
  EXPECT_TRUE(bones[0]->parent() == set->GetInstanceTransform(1));
  EXPECT_FALSE(bones[12] == set->GetCharacter(1).Pose->Bones()[12].Transform());
  EXPECT_TRUE(bones[12]->IsChildOf(instance->transform()));

  engine::Object::DestroyImmediate(set->GetCharacter(1).Object);
  set->DestroyInstances();
  engine::PlayerLoop::RunFrame(0.016);  // destroys are carried out at the frame's end
  EXPECT_TRUE(instance == nullptr);
  set->ReadInstanceBones(1, bones);
  EXPECT_TRUE(bones.empty());
  const auto again = set->EnsureInstance(1);
  EXPECT_TRUE(again != nullptr);
  EXPECT_FALSE(again == instance);
  set->DestroyInstances();
}

TEST_F(BuiltInClipSetTest, SamplingAllocatesNothingOnceWarm) {
  Make(Clip({0, 2, 3, 13, 14}), Clip({13, 14, 15}));
  set->EnsureInstance(1);
  set->SamplePose(1, 0.1f);
  set->SamplePose(2, 0.1f);
  const ::test_support::AllocationScope scope;
  for (int i = 0; i < 10; ++i) {
    set->SamplePose(1, 0.1f * static_cast<float>(i));
    set->SamplePose(2, 0.1f * static_cast<float>(i));
  }
  EXPECT_EQ(scope.Count(), 0);
}

}  // namespace
}  // namespace appweave::browser
