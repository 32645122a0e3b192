// The generated humanoid through the model importer, rendered at 1280 × 720 by a camera 3 m in
// front of it. The PNGs are kept in render_output/ of the test's build folder for a person to look
// at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/avatar/BinaryFile.h"
#include "app/avatar/SkeletonDefinition.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/ModelSceneBuilder.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/modelimport/ModelFileReader.h"
#include "tests/platform/engine/render/RenderTestSupport.h"
#include "tools/humanoid_generator/HumanoidFiles.h"
#include "tools/humanoid_generator/HumanoidModel.h"

namespace engine {
namespace {

using appweave::SkeletonDefinition;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Slack between the edges computed from projected vertices and the edges of the drawn pixels,
// since drawing works in whole pixels.
constexpr float kPixelTolerance = 1.0f;  // pixels

// Each test starts from a freshly generated model that has gone through a real file on disk:
// written as binary glTF, read back, built into game objects and put before a camera on black. The
// black background matters, because the helpers tell avatar from background by colour alone.
class HumanoidRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appweave::synth::HumanoidOptions options;
    options.detailed = true;
    model_ = appweave::synth::BuildHumanoidModel(options);
    // The process id in the folder name keeps test processes running at the same time from
    // overwriting or deleting each other's file.
    const auto dir = std::filesystem::temp_directory_path() / ("render-humanoid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "humanoid.glb").string();
    appweave::BinaryFile::Write(path, appweave::synth::HumanoidGltf(model_, true));
    const ModelScene scene = ModelFileReader::Read(path, "humanoid");
    // The file can go already: the build below works from the scene in memory.
    std::filesystem::remove_all(dir);
    root_ = ModelSceneBuilder::Build(scene, {}, &nodes_);
    for (const Ref<SkinnedMeshRenderer>& r : root_->GetComponentsInChildren<SkinnedMeshRenderer>()) skins_.push_back(r);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a wrong number
    // of skins.
    ASSERT_EQ(skins_.size(), 2u);
    const Ref<GameObject> go = GameObject::Create("Camera");
    // The half turn about y makes the camera look along -z, from z = 3 back to the model at the
    // origin.
    go->transform()->SetPositionAndRotation(Vector3(0, 1.0f, 3.0f), Quaternion::Euler(0, 180, 0));
    camera_ = go->AddComponent<Camera>();
    camera_->SetTargetTexture(RenderTexture::Create(kWidth, kHeight, 24));
    camera_->SetClearFlags(CameraClearFlags::SolidColor);
    camera_->SetBackgroundColor(Color(0, 0, 0, 1));
  }

  // Two lookups lead from a skeleton bone to its Transform: nodeOfBone gives the model's node
  // index, and nodes_ holds the built Transforms by that index. This holds only while import and
  // build keep the generator's node order. A bone without a node, if marked by a negative index,
  // turns into a huge size_t and makes at() throw.
  Ref<Transform> Bone(int32_t skeletonBone) const {
    const int32_t node = model_.nodeOfBone[static_cast<size_t>(skeletonBone)];
    return nodes_.at(static_cast<size_t>(node));
  }

  // Poses the bones the clip animates as it stands at time t (seconds).
  void Pose(float t) {
    for (int32_t bone : {SkeletonDefinition::Spine1, SkeletonDefinition::RightArm, SkeletonDefinition::RightForeArm,
                         SkeletonDefinition::LeftArm}) {
      Bone(bone)->SetLocalRotation(appweave::synth::AnimatedRotation(bone, t));
    }
  }

  // Any colour channel above zero counts as avatar, so a fully black avatar pixel would pass for
  // background. Alpha can't be used, as the background is opaque too. Coordinates outside the
  // image give false, which lets callers pass unclamped projections.
  bool IsAvatar(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    const Color32 c = camera_->targetTexture()->colorBuffer()[y * kWidth + x];
    return c.r != 0 || c.g != 0 || c.b != 0;
  }

  // Rounds with floor because a plain cast goes towards zero: x = -0.3 would become column 0 and
  // count as inside, while floor gives -1, which IsAvatar rejects. Depth is ignored, so a hit
  // means that something is drawn at that pixel, not that the joint itself is in view.
  bool ProjectsOntoAvatar(Vector3 world) const {
    const Vector3 s = camera_->WorldToScreenPoint(world);
    return IsAvatar(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
  }

  void Keep(const std::string& name) const {
    const std::filesystem::path folder(RENDER_OUTPUT_DIR);
    std::filesystem::create_directories(folder);
    camera_->targetTexture()->WritePng((folder / name).string());
  }

  // Declared first so that it is destroyed last, after the scene objects and the camera held by
  // the members below.
  test_support::RenderScope scope_;
  appweave::synth::HumanoidModel model_;
  Ref<GameObject> root_;
  std::vector<Ref<Transform>> nodes_;
  std::vector<Ref<SkinnedMeshRenderer>> skins_;
  Ref<Camera> camera_;
};

TEST_F(HumanoidRenderTest, JointsProjectOntoTheAvatarAndTheSilhouetteMatchesTheBakedBox) {
  camera_->Render();
  Keep("humanoid_front.png");
  for (int32_t bone : {SkeletonDefinition::Hips, SkeletonDefinition::Head, SkeletonDefinition::LeftHand,
                       SkeletonDefinition::RightHand}) {
    EXPECT_TRUE(ProjectsOntoAvatar(Bone(bone)->position())) << "bone " << bone;
  }
  // The projected box of every skinned vertex against the box of the drawn pixels.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const auto& skin : skins_) {
    // Brings the skinned vertices up to date before they are read. They go straight into
    // WorldToScreenPoint, so they are taken as world positions.
    skin->UpdateSkinning();
    for (const Vector3& v : skin->skinnedVertices()) {
      const Vector3 s = camera_->WorldToScreenPoint(v);
      minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
      minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
    }
  }
  // Starts as an inverted box: if nothing was drawn it stays at 1280 and -1, and the comparisons
  // below fail.
  int pxMinX = kWidth, pxMinY = kHeight, pxMaxX = -1, pxMaxY = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!IsAvatar(x, y)) continue;
      pxMinX = std::min(pxMinX, x), pxMaxX = std::max(pxMaxX, x);
      pxMinY = std::min(pxMinY, y), pxMaxY = std::max(pxMaxY, y);
    }
  }
  EXPECT_NEAR(static_cast<float>(pxMinX), minX, kPixelTolerance);
  // A pixel index names the pixel's lower edge. If the last lit column is 700, the drawn area ends
  // at 701, hence the + 1 on both upper edges.
  EXPECT_NEAR(static_cast<float>(pxMaxX + 1), maxX, kPixelTolerance);
  EXPECT_NEAR(static_cast<float>(pxMinY), minY, kPixelTolerance);
  EXPECT_NEAR(static_cast<float>(pxMaxY + 1), maxY, kPixelTolerance);
}

TEST_F(HumanoidRenderTest, HandsStayCoveredAsTheClipPlays) {
  for (float t : {0.25f, 0.75f}) {
    // The pose has to be set before rendering, so that the image and the joint positions read
    // afterwards belong to the same moment.
    Pose(t);
    camera_->Render();
    // The time goes into the name in hundredths of a second, so 0.25 gives humanoid_t25.png and
    // the two images don't overwrite each other.
    Keep("humanoid_t" + std::to_string(static_cast<int>(t * 100)) + ".png");
    for (int32_t hand : {SkeletonDefinition::LeftHand, SkeletonDefinition::RightHand}) {
      EXPECT_TRUE(ProjectsOntoAvatar(Bone(hand)->position())) << "hand " << hand << " at t = " << t;
    }
  }
}

}  // namespace
}  // namespace engine
