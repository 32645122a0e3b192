/*
 * Exercises avatar packages from the raw container up to the loaded scene object. A test takes the
 * generated HumanoidPackage contents, changes or removes one part, and encodes them with
 * AvatarPackageWriter. AvatarPackageReader::TryOpen then checks the container alone, while
 * LoadAvatarAsync also extracts the bundle, builds the avatar and strips it. Both report failure
 * through ok and an error text. The fixture redirects extraction to its own folder, so that a test
 * can count what is left there.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/AvatarModelUtil.h"
#include "app/avatar/AvatarPackageLoader.h"
#include "app/avatar/AvatarPackageReader.h"
#include "app/avatar/AvatarPackageWriter.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/ByteWriter.h"
#include "app/avatar/MemoryStream.h"
#include "app/avatar/RestPoseSolver.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/Animation.h"
#include "platform/engine/render/AnimationSequence.h"
#include "platform/engine/render/Animator.h"
#include "platform/engine/render/AudioSource.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Cloth.h"
#include "platform/engine/render/Collider.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Rigidbody.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "tests/app/avatar/AvatarTestFiles.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tools/humanoid_generator/GltfWriter.h"
#include "tools/humanoid_generator/HumanoidFiles.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;
using test_support::Finish;

class AvatarPackageTest : public test_support::SceneTest {
 protected:
  // The variable applies to the whole process, so it is set before a load runs and removed in
  // TearDown. The folder it names belongs to temp_, a member that exists from before SetUp until
  // after TearDown.
  void SetUp() override {
    // Extraction goes to a private temporary folder of this test.
    setenv("STUDIO_TEMPORARY_CACHE_PATH", temp_.Path().c_str(), 1);
    model_ = synth::BuildHumanoidModel();
  }
  void TearDown() override {
    unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
    test_support::SceneTest::TearDown();
  }

  // Writes the bytes as they are, so a test can store a damaged package. The overload below
  // encodes intact contents first. Both return the full path, ready to be passed to a loader.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    BinaryFile::Write(folder_.File(name), bytes);
    return folder_.File(name);
  }
  std::string Write(const std::string& name, const AvatarPackageContents& contents) const {
    return Write(name, AvatarPackageWriter::Encode(contents));
  }
  // Extraction folders left below the package folder.
  size_t ExtractionFolders() const {
    const std::string dir = temp_.Path() + "/" + std::string(AvatarLiterals::kPackageFolderName);
    // The folder does not exist until something has been extracted, and iterating over a missing
    // directory would throw.
    if (!fs::exists(dir)) return 0;
    // Counts direct entries only, not what lies inside them.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  // Packages under test go here and extracted files into temp_, so the input files never add to
  // the count of leftovers.
  test_support::ScratchFolder folder_;
  test_support::ScratchFolder temp_;
  synth::HumanoidModel model_;
};

TEST_F(AvatarPackageTest, PackagedPrefabLoadsSanitisedAndItsFolderIsGone) {
  const std::string path = Write("humanoid.tqpk", synth::HumanoidPackage(model_));
  engine::LogCapture log;
  const AvatarLoadResult result = Finish(AvatarModelUtil::LoadAvatarAsync(path, true));
  ASSERT_TRUE(result.ok) << result.error;
  const Ref<GameObject>& root = result.root;
  EXPECT_TRUE(root->activeSelf());
  const auto rig = root->GetComponent<RestPoseSolver>();
  ASSERT_TRUE(rig);
  EXPECT_EQ(rig->BoneCount(), 55);
  const auto source = root->GetComponent<AvatarSourceInfo>();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->sourceKind(), AvatarSourceInfo::kPackage);
  EXPECT_EQ(source->sourcePath(), path);
  EXPECT_TRUE(root->GetComponentInChildren<SkeletonPose>());
  // Component types that animate, light, film, sound or collide must be gone entirely. A rigid
  // body is the exception: it stays, but kinematic and with collision detection off, as checked
  // below.
  EXPECT_TRUE(root->GetComponentsInChildren<engine::Animator>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::Animation>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::AnimationSequence>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::Light>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::Camera>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::AudioSource>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::Collider>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::Cloth>(true).empty());
  EXPECT_TRUE(root->GetComponentsInChildren<engine::ParticleSystem>(true).empty());
  const auto bodies = root->GetComponentsInChildren<engine::Rigidbody>(true);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(bodies[0]->isKinematic());
  EXPECT_FALSE(bodies[0]->detectCollisions());
  for (const auto& renderer : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    EXPECT_TRUE(renderer->enabled());
    for (const auto& m : renderer->sharedMaterials()) EXPECT_EQ(m->name(), "AvatarDefault");
  }
  // Counted while the avatar is still alive, so the cleanup may not wait until the avatar is
  // destroyed.
  EXPECT_EQ(ExtractionFolders(), 0u);
  // Only the avatar is left in the scene (no holder, no prefab).
  EXPECT_EQ(engine::Scene::rootCount(), 1);
}

TEST_F(AvatarPackageTest, HeaderChecksComeFirst) {
  // Twelve bytes with the right signature and nothing after it. The size check has to stop this
  // before an archive is looked for.
  const std::vector<uint8_t> signatureOnly = {'T', 'Q', 'P', 'K', 1, 0, 0, 0, 0, 0, 0, 0};
  const PackageOpenResult small = AvatarPackageReader::TryOpen(Write("small.tqpk", signatureOnly));
  EXPECT_FALSE(small.ok);
  EXPECT_NE(small.error.find("too small"), std::string::npos);
  auto wrong = AvatarPackageWriter::Encode(synth::HumanoidPackage(model_));
  // The rest of the package stays valid, so only the signature check can refuse it.
  wrong[0] = 'X';
  const PackageOpenResult bad = AvatarPackageReader::TryOpen(Write("bad.tqpk", wrong));
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("not an avatar package"), std::string::npos);
  auto notZip = signatureOnly;
  // Keeps the valid 12 bytes and appends 188 filler bytes. That is enough to pass the size and
  // signature checks, so the failure comes from opening the archive, and its message includes the
  // error type.
  notZip.resize(200, 7);
  const PackageOpenResult garbage = AvatarPackageReader::TryOpen(Write("garbage.tqpk", notZip));
  EXPECT_FALSE(garbage.ok);
  EXPECT_NE(garbage.error.find("InvalidDataError: not a zip archive"), std::string::npos);
}

TEST_F(AvatarPackageTest, IndexCountsAreCheckedAsUnsigned) {
  AvatarPackageContents contents = synth::HumanoidPackage(model_);
  // Written by hand to get a count the test needs: a name, then -1, and no entries. Read as
  // unsigned, -1 is 4,294,967,295, far above the million accepted below, but the message still
  // shows it as -1.
  ByteWriter minusOne;
  minusOne.WriteString("index");
  minusOne.Write<int32_t>(-1);
  contents.index = minusOne.Bytes();
  const PackageOpenResult rejected = AvatarPackageReader::TryOpen(Write("minus.tqpk", contents));
  EXPECT_FALSE(rejected.ok);
  EXPECT_NE(rejected.error.find("-1"), std::string::npos);
  contents.index = AvatarPackageWriter::EncodeIndex("index", std::vector<std::string>(1000000, ""));
  const PackageOpenResult accepted = AvatarPackageReader::TryOpen(Write("million.tqpk", contents));
  ASSERT_TRUE(accepted.ok) << accepted.error;
  EXPECT_EQ(accepted.package->assetNames().size(), 1000000u);
  // An index that is absent altogether is refused too, unlike an absent manifest.
  contents.index.reset();
  EXPECT_FALSE(AvatarPackageReader::TryOpen(Write("noindex.tqpk", contents)).ok);
}

TEST_F(AvatarPackageTest, ManifestDefaultsAndMixedCaseAssetNames) {
  AvatarPackageContents contents = synth::HumanoidPackage(model_);
  contents.manifest.reset();
  const std::string path = Write("nomanifest.tqpk", contents);
  PackageOpenResult opened = AvatarPackageReader::TryOpen(path);
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.package->manifest().number2, -1);
  EXPECT_EQ(opened.package->manifest().Text(4), AvatarLiterals::kDefaultText);
  // The lookup is made in lower case, but the answer is the name as spelled in the index.
  EXPECT_EQ(opened.package->FindAssetName("avatar.prefab"), std::optional<std::string>(synth::kPackageAssetName));
  EXPECT_FALSE(opened.package->FindAssetName("other.prefab"));
  // The opened package would otherwise live until the end of the test and still be open while the
  // same path is loaded below.
  opened.package->Dispose();
  // Without a manifest the load still succeeds.
  const AvatarLoadResult result = Finish(AvatarModelUtil::LoadAvatarAsync(path, false));
  EXPECT_TRUE(result.ok) << result.error;
  // Bytes that are not a manifest keep the defaults.
  EXPECT_EQ(AvatarPackageReader::ReadManifest(std::vector<uint8_t>{'U', 'M', 'O', 'X', 1, 2}).number2, -1);
}

TEST_F(AvatarPackageTest, RecognisedFailuresAnswerWithTheirMessage) {
  engine::LogCapture log;
  AvatarPackageContents noAsset = synth::HumanoidPackage(model_);
  noAsset.index = AvatarPackageWriter::EncodeIndex("index", {"Assets/Other.asset"});
  // Copied from noAsset, so both packages lack an avatar in the index. Only the manifest number
  // differs, and it turns the message from a missing avatar into an exporter that is too old.
  AvatarPackageContents oldExporter = noAsset;
  oldExporter.manifest->number2 = AvatarLiterals::kOldExporterNumber;
  AvatarPackageContents noBundle = synth::HumanoidPackage(model_);
  noBundle.bundle.reset();
  AvatarPackageContents brokenBundle = synth::HumanoidPackage(model_);
  // The bundle entry is present but holds 64 equal bytes, so this fails later than noBundle, when
  // the content is loaded.
  brokenBundle.bundle = std::vector<uint8_t>(64, 1);
  engine::ModelScene unreadable = model_.scene;
  // The change is made in a copy of the scene, leaving model_ intact for the other cases. Mesh 1
  // is the head, and the message has to name it.
  unreadable.meshes[1].readable = false;
  AvatarPackageContents unreadableMesh = synth::HumanoidPackage(model_);
  synth::GltfWriteOptions options;
  options.sceneName = "assets/humanoid/avatar.prefab";
  unreadableMesh.bundle = synth::WriteGltf(unreadable, options);

  struct Case {
    const char* name;
    AvatarPackageContents contents;
    const char* message;
  };
  const Case cases[] = {{"noasset.tqpk", noAsset, "holds no avatar"},
                        {"old.tqpk", oldExporter, "too old"},
                        {"nobundle.tqpk", noBundle, "no asset bundle"},
                        {"broken.tqpk", brokenBundle, "cannot be loaded"},
                        {"unreadable.tqpk", unreadableMesh, "'HeadMesh' cannot be read"}};
  for (const Case& c : cases) {
    const AvatarLoadResult result = Finish(AvatarModelUtil::LoadAvatarAsync(Write(c.name, c.contents), false));
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.name << ": " << result.error;
    // One log collects the output of all cases. Their messages differ, so a warning from an
    // earlier case cannot satisfy a later one.
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, c.message)) << c.name;
    EXPECT_EQ(engine::Scene::rootCount(), 0) << c.name;
    EXPECT_EQ(ExtractionFolders(), 0u) << c.name;
  }
}

TEST_F(AvatarPackageTest, TruncatedPackagesNeverOpen) {
  const auto bytes = AvatarPackageWriter::Encode(synth::HumanoidPackage(model_));
  for (size_t length = 0; length < bytes.size(); ++length) {
    // Reading from memory avoids writing one file per length. The directory of a zip archive sits
    // at its end, so even the loss of the last byte must keep the package from opening.
    auto stream = std::make_unique<MemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_FALSE(AvatarPackageReader::TryOpen(std::move(stream), "cut").ok) << length;
  }
  // The full bytes do open, which shows that the failures above come from the cut and not from the
  // package.
  EXPECT_TRUE(AvatarPackageReader::TryOpen(std::make_unique<MemoryStream>(bytes), "whole").ok);
}

}  // namespace
}  // namespace appweave
