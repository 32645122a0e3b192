#include "app/bridges/FbxTakeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/foundation/Errors.h"
#include "platform/fbx/FbxScene.h"
#include "tests/app/bridges/ExportTestSupport.h"
#include "tests/app/bridges/FbxCurveTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace fbx = engine::fbxout;
using test_support::ExportFolder;

// Two bones (root and one limb), three frames: the root moves and turns faster and faster (no
// frame lies on the line between its neighbours), the limb turns by less than the threshold (a
// still bone).
struct SmallTake {
  std::vector<std::vector<Vector3>> positions{{Vector3(0, 1, 0), Vector3(0, 0.5f, 0)},
                                              {Vector3(0.5f, 1, 0), Vector3(0, 0.5f, 0)},
                                              {Vector3(1.5f, 1, 0), Vector3(0, 0.5f, 0)}};
  std::vector<std::vector<Quaternion>> rotations{
      {Quaternion::identity, Quaternion::identity},
      {Quaternion::AngleAxis(10, Vector3::up), Quaternion::AngleAxis(0.01f, Vector3::right)},
      {Quaternion::AngleAxis(30, Vector3::up), Quaternion::AngleAxis(0.02f, Vector3::right)}};

  FbxTakeData Data(const std::string& path) const {
    FbxTakeData d;
    d.path = path;
    d.translatedBones = {0};
    d.translationFactors = {1.0f};
    d.parents = {-1, 0};
    d.positions = positions;
    d.rotations = rotations;
    d.boneNames = {"root", "limb"};
    d.restOffsets = {Vector3(0, 1, 0), Vector3(0.25f, 0.5f, 0)};
    d.restRotations = {Quaternion::identity, Quaternion::identity};
    d.boneScales = {1.0f, 1.0f};
    return d;
  }
};

fbx::FbxAnimCurve* Curve(fbx::FbxScene& scene, int node, fbx::FbxPropertyDouble3 fbx::FbxNode::*property, const char* c) {
  fbx::FbxNode* n = scene.GetRootNode()->GetChild(0);
  if (node == 1) n = n->GetChild(0);
  fbx::FbxAnimLayer* layer = scene.Stacks().front()->Layers().front();
  return (n->*property).GetCurve(layer, c, false);
}

TEST(FbxTakeWriterTest, KeysAreThinnedAndBracketed) {
  SmallTake take;
  auto manager = fbx::FbxManager::Create();
  FbxTakeData d = take.Data("unused.fbx");
  d.keyRootScale = true;
  d.rootScaleValue = 3.0f;
  auto scene = FbxTakeWriter::BuildScene(d, *manager);

  fbx::FbxNode* root = scene->GetRootNode()->GetChild(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetNodeAttribute()->GetSkeletonType(), fbx::FbxSkeleton::eRoot);
  fbx::FbxNode* limb = root->GetChild(0);
  ASSERT_NE(limb, nullptr);
  EXPECT_EQ(limb->GetName(), "limb");
  EXPECT_EQ(limb->GetNodeAttribute()->GetSkeletonType(), fbx::FbxSkeleton::eLimbNode);
  // An untranslated bone carries its (mirrored) rest offset and no translation curve.
  EXPECT_EQ(limb->LclTranslation.Get(), (engine::FbxDouble3{-0.25, 0.5, 0.0}));
  EXPECT_EQ(Curve(*scene, 1, &fbx::FbxNode::LclTranslation, "X"), nullptr);

  // The still limb keeps its first and last rotation keys; the turning root keys every frame.
  EXPECT_EQ(Curve(*scene, 1, &fbx::FbxNode::LclRotation, "X")->KeyGetCount(), 2);
  EXPECT_EQ(Curve(*scene, 0, &fbx::FbxNode::LclRotation, "Y")->KeyGetCount(), 3);
  EXPECT_EQ(Curve(*scene, 0, &fbx::FbxNode::LclTranslation, "X")->KeyGetCount(), 3);
  EXPECT_FLOAT_EQ(Curve(*scene, 0, &fbx::FbxNode::LclTranslation, "X")->KeyGetValue(2), -1.5f);
  // Root scale: one key of the given value at time 0 on each axis.
  for (const char* c : {"X", "Y", "Z"}) {
    fbx::FbxAnimCurve* s = Curve(*scene, 0, &fbx::FbxNode::LclScaling, c);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->KeyGetCount(), 1);
    EXPECT_EQ(s->KeyGetTime(0).Get(), 0);
    EXPECT_EQ(s->KeyGetValue(0), 3.0f);
    EXPECT_EQ(s->ModifyBegins(), 1);
    EXPECT_EQ(s->ModifyEnds(), 1);
  }
  // Key times are frames at 60 fps in ticks, the span covers the take.
  EXPECT_EQ(Curve(*scene, 0, &fbx::FbxNode::LclRotation, "Y")->KeyGetTime(2).Get(), 2 * 769'769'300);
  EXPECT_EQ(scene->Stacks().front()->GetLocalTimeSpan().stop.Get(), 2 * 769'769'300);

  d.keyRootScale = false;
  auto plain = FbxTakeWriter::BuildScene(d, *manager);
  EXPECT_EQ(Curve(*plain, 0, &fbx::FbxNode::LclScaling, "X"), nullptr);
}

TEST(FbxTakeWriterTest, OneFrameTakeKeysEverythingAtZero) {
  SmallTake take;
  take.positions.resize(1);
  take.rotations.resize(1);
  auto manager = fbx::FbxManager::Create();
  auto scene = FbxTakeWriter::BuildScene(take.Data("unused.fbx"), *manager);
  EXPECT_EQ(scene->Stacks().front()->GetLocalTimeSpan().stop.Get(), 0);
  EXPECT_EQ(Curve(*scene, 1, &fbx::FbxNode::LclRotation, "Z")->KeyGetCount(), 1);
  EXPECT_EQ(Curve(*scene, 0, &fbx::FbxNode::LclTranslation, "Y")->KeyGetCount(), 1);
}

TEST(FbxTakeWriterTest, ContinuousEulerFollowsThePreviousKey) {
  // A yaw that wraps from 179 to -179 continues as 181.
  const Vector3 wrapped = FbxTakeWriter::ContinuousEuler(Quaternion::AngleAxis(-179.0f, Vector3::forward),
                                                         Vector3(0.0f, 0.0f, 179.0f));
  EXPECT_NEAR(wrapped.z, 181.0f, 1e-3f);
  EXPECT_NEAR(wrapped.x, 0.0f, 1e-3f);
  // Pitch at 90 degrees: Y is 90 and the previous Z is kept.
  const Vector3 locked = FbxTakeWriter::ContinuousEuler(Quaternion::AngleAxis(90.0f, Vector3::up), Vector3(0, 80, 12));
  EXPECT_NEAR(locked.y, 90.0f, 1e-3f);
  EXPECT_EQ(locked.z, 12.0f);
  // Whatever the branch, the angles describe the same rotation (X, then Y, then Z).
  const Quaternion q = Quaternion::AngleAxis(30, Vector3::right) * Quaternion::AngleAxis(-50, Vector3::up);
  const Vector3 e = FbxTakeWriter::ContinuousEuler(q, Vector3(350, 0, 0));
  const Quaternion back = Quaternion::AngleAxis(e.z, Vector3::forward) * Quaternion::AngleAxis(e.y, Vector3::up) *
                          Quaternion::AngleAxis(e.x, Vector3::right);
  EXPECT_LT(test_support::AngleBetween(back, q), 1e-2f);
  EXPECT_GT(e.x, 180.0f);  // stays near the previous 350 instead of jumping to -10
}

TEST(FbxTakeWriterTest, WrittenFileReadsBackWithUnitAndSkeleton) {
  ExportFolder folder;
  SmallTake take;
  for (const bool centimetres : {true, false}) {
    FbxTakeData d = take.Data(folder.File(centimetres ? "cm.fbx" : "m.fbx"));
    d.centimetres = centimetres;
    FbxTakeWriter::Write(d);
    auto manager = engine::FbxManager::Create();
    auto scene = engine::FbxScene::Create(*manager, "read");
    auto importer = engine::FbxImporter::Create(*manager, "read");
    ASSERT_TRUE(importer->Initialize(d.path));
    ASSERT_TRUE(importer->Import(*scene)) << importer->GetStatusText();
    EXPECT_EQ(scene->GetGlobalSettings().GetSystemUnit(), centimetres ? engine::FbxSystemUnit::cm : engine::FbxSystemUnit::m);
    bool foundLimb = false;
    for (int i = 0; i < scene->GetMemberCount(); ++i) foundLimb |= std::string(scene->GetMember(i)->GetName()) == "limb";
    EXPECT_TRUE(foundLimb);
  }
  EXPECT_EQ(folder.Entries().size(), 2u);
}

// Five bones (root, spine, head, arm, hand) over 900 frames as the tracking service delivers
// them: most poses arrive three times (held frames, then a jump), the root turns slowly and
// steadily through 180 degrees and the hand turns slowly and steadily about a slanted axis.
struct TrackedTake {
  static constexpr std::size_t kFrames = 900;
  std::vector<std::vector<Vector3>> positions;
  std::vector<std::vector<Quaternion>> rotations;
  std::vector<Vector3> rest{Vector3(0, 0.9f, 0), Vector3(0, 0.5f, 0), Vector3(0, 0.3f, 0), Vector3(0.4f, 0, 0),
                            Vector3(0.3f, 0, 0)};

  TrackedTake() {
    for (std::size_t f = 0; f < kFrames; ++f) {
      const auto u = static_cast<float>(f / 3);  // the pose's frame id
      const auto t = static_cast<float>(f);
      std::vector<Vector3> p = rest;
      p[0] = Vector3(0.3f * std::sin(u * 0.05f), 0.9f + 0.02f * std::sin(u * 0.11f), 0.004f * u);
      positions.push_back(p);
      rotations.push_back({Quaternion::AngleAxis(0.2f * t, Vector3::up),
                           Quaternion::AngleAxis(20.0f * std::sin(u * 0.07f), Vector3(1, 0, 0.3f).normalized()) *
                               Quaternion::AngleAxis(10.0f * std::sin(u * 0.05f), Vector3::up),
                           Quaternion::AngleAxis(15.0f * std::sin(u * 0.01f), Vector3::forward),
                           Quaternion::AngleAxis(40.0f * std::sin(u * 0.09f), Vector3::forward),
                           Quaternion::AngleAxis(0.1f * t, Vector3(1, 1, 0).normalized())});
    }
  }

  FbxTakeData Data(const std::string& path) const {
    FbxTakeData d;
    d.path = path;
    d.translatedBones = {0};
    d.translationFactors = {1.0f};
    d.parents = {-1, 0, 1, 1, 3};
    d.positions = positions;
    d.rotations = rotations;
    d.boneNames = {"root", "spine", "head", "arm", "hand"};
    d.restOffsets = rest;
    d.restRotations.assign(rest.size(), Quaternion::identity);
    d.boneScales.assign(rest.size(), 1.0f);
    return d;
  }
};

struct Pose {
  Vector3 position;
  Quaternion rotation;
};

// World poses from local ones (parents before children).
std::vector<Pose> World(const std::vector<std::int32_t>& parents, const std::vector<Pose>& local) {
  std::vector<Pose> world(local.size());
  for (std::size_t b = 0; b < local.size(); ++b) {
    if (parents[b] < 0) {
      world[b] = local[b];
      continue;
    }
    const Pose& up = world[static_cast<std::size_t>(parents[b])];
    world[b] = {up.position + up.rotation * local[b].position, up.rotation * local[b].rotation};
  }
  return world;
}

TEST(FbxTakeWriterTest, ReadersInterpolatingBetweenKeysReproduceEveryFrame) {
  // Within the export's thresholds per bone; the world poses add up a few bones' errors.
  constexpr double kLocalTolMm = 1.0;
  constexpr double kLocalTolDeg = 0.05;
  constexpr double kWorldTolMm = 1.0;
  constexpr double kWorldTolDeg = 0.1;
  constexpr double kRounding = 1e-3;  // float keys and float composition
  ExportFolder folder;
  const TrackedTake take;
  const FbxTakeData d = take.Data(folder.File("tracked.fbx"));
  FbxTakeWriter::Write(d);
  const test_support::FbxCurveFile file = test_support::ReadFbxCurves(d.path);
  ASSERT_EQ(file.error, "");
  ASSERT_EQ(file.models.size(), 5u);
  std::size_t keys = 0;
  for (const auto& model : file.models) keys += model.rotationCurves[0]->times.size();
  // Held frames cost keys (the last frame of each hold) but the steady turns do not.
  EXPECT_LT(keys, 5 * TrackedTake::kFrames);
  // Every key says it is interpolated linearly (interpolation bits 0xE = 0x4), so a reader that
  // honours the flag draws the same straight lines the thinning checked.
  constexpr std::int64_t kInterpolationMask = 0xE;
  constexpr std::int64_t kLinear = 0x4;
  for (const auto& model : file.models) {
    for (const auto& curves : {model.rotationCurves, model.translationCurves}) {
      for (const auto& curve : curves) {
        if (!curve) continue;
        ASSERT_FALSE(curve->keyFlags.empty()) << model.name;
        for (const std::int64_t flags : curve->keyFlags) EXPECT_EQ(flags & kInterpolationMask, kLinear) << model.name;
      }
    }
  }

  const auto n = static_cast<std::int32_t>(TrackedTake::kFrames);
  std::vector<std::vector<test_support::LocalPose>> blender;
  for (const auto& model : file.models) blender.push_back(test_support::EvaluateAsBlender(model, n));
  double worstLocalMm = 0.0;
  double worstLocalDeg = 0.0;
  double worstWorldMm = 0.0;
  double worstWorldDeg = 0.0;
  for (const bool asBlender : {false, true}) {
    for (std::int32_t f = 0; f < n; ++f) {
      std::vector<Pose> read;
      std::vector<Pose> expected;
      for (std::size_t b = 0; b < file.models.size(); ++b) {
        const test_support::LocalPose p =
            asBlender ? blender[b][static_cast<std::size_t>(f)] : test_support::EvaluateLinearCurves(file.models[b], f);
        read.push_back({p.position, p.rotation});
        expected.push_back({take.positions[static_cast<std::size_t>(f)][b], take.rotations[static_cast<std::size_t>(f)][b]});
        worstLocalMm = std::max(worstLocalMm, 1000.0 * (p.position - expected.back().position).magnitude());
        worstLocalDeg = std::max(worstLocalDeg, test_support::AngleDegrees(p.rotation, expected.back().rotation));
      }
      const std::vector<Pose> readWorld = World(d.parents, read);
      const std::vector<Pose> expectedWorld = World(d.parents, expected);
      for (std::size_t b = 0; b < readWorld.size(); ++b) {
        worstWorldMm = std::max(worstWorldMm, 1000.0 * (readWorld[b].position - expectedWorld[b].position).magnitude());
        worstWorldDeg = std::max(worstWorldDeg, test_support::AngleDegrees(readWorld[b].rotation, expectedWorld[b].rotation));
      }
    }
  }
  EXPECT_LT(worstLocalMm, kLocalTolMm + kRounding);
  EXPECT_LT(worstLocalDeg, kLocalTolDeg + kRounding);
  EXPECT_LT(worstWorldMm, kWorldTolMm);
  EXPECT_LT(worstWorldDeg, kWorldTolDeg);
}

TEST(FbxTakeWriterTest, InconsistentInputFailsWithoutAFile) {
  ExportFolder folder;
  SmallTake take;
  struct Case {
    const char* name;
    void (*spoil)(FbxTakeData&);
  } cases[] = {
      {"parent after bone", [](FbxTakeData& d) { d.parents = {-1, 1}; }},
      {"translated bone out of range", [](FbxTakeData& d) { d.translatedBones = {2}; }},
      {"missing translation factor", [](FbxTakeData& d) { d.translationFactors.clear(); }},
      {"short rest lists", [](FbxTakeData& d) { d.boneScales = {1.0f}; }},
  };
  for (const Case& c : cases) {
    FbxTakeData d = take.Data(folder.File("bad.fbx"));
    c.spoil(d);
    EXPECT_THROW(FbxTakeWriter::Write(d), AppError) << c.name;
  }
  take.positions[1].resize(1);
  EXPECT_THROW(FbxTakeWriter::Write(take.Data(folder.File("bad.fbx"))), IndexError);
  try {
    FbxTakeWriter::Write(SmallTake().Data(folder.File("no/such/folder.fbx")));
    FAIL() << "wrote into a missing folder";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("could not open"), std::string::npos);
  }
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace appweave
