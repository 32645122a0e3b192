/*
 * Writes small models to GLB bytes, reads them back through GltfDocument and compares the scene
 * with the one written. Split, Replace and Join take such a file apart, edit its JSON and rebuild
 * it with matching lengths, so that a refusal comes from the edit and not from a broken container.
 * The last fixture goes a level up: it saves a GLB to the temporary directory, loads it as an
 * AssetBundle and follows a prefab through unloading.
 */
#include "platform/engine/render/GltfDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/AssetBundle.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "tools/humanoid_generator/GltfWriter.h"
#include "tools/humanoid_generator/HumanoidModel.h"

namespace engine {
namespace {

using appweave::synth::GltfWriteOptions;
using appweave::synth::WriteGltf;

// A skinned triangle over a two-node skeleton.
ModelScene Tiny() {
  ModelScene scene;
  scene.name = "Tiny";
  // Parents are indices into this list, and the 0 on the first node ties it to the only mesh; -1
  // means none in both places.
  scene.nodes = {{"Mesh", -1, {}, Quaternion::identity, Vector3::one, 0, {}, true},
                 {"Root", -1, {0.5f, 0, 0}, Quaternion::Euler(0, 30, 0), Vector3::one, -1, {}, true},
                 {"Tip", 1, {0, 1, 0.25f}, Quaternion::identity, Vector3::one, -1, {}, true}};
  ModelMesh mesh;
  mesh.name = "Tri";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}};
  // Four weights, then four indices into mesh.bones, not into the nodes. Vertex 1 is shared half
  // and half by bones 0 and 1; vertex 2 hangs on bone 1 alone, which is node 2.
  mesh.boneWeights = {{1, 0, 0, 0, 0, 0, 0, 0}, {0.5f, 0.5f, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0}};
  mesh.subMeshes = {{0, 2, 1}};
  mesh.bones = {1, 2};
  mesh.bindposes = {Matrix4x4::Translate({-0.5f, 0, 0}), Matrix4x4::Translate({-0.5f, -1, -0.25f})};
  mesh.rootBone = 1;
  scene.meshes = {mesh};
  return scene;
}

// The JSON and binary chunks of a GLB, and a GLB made of them again.
struct Glb {
  std::string json;
  std::vector<uint8_t> bin;
};
// A GLB has a 12-byte header, then for each chunk a 4-byte length, a 4-byte type and the data. The
// JSON text thus starts at 12 + 8 = 20, and the binary data 8 bytes after its end. Nothing is
// range-checked here, so pass only a complete file with both chunks.
Glb Split(const std::vector<uint8_t>& glb) {
  uint32_t jsonLength;
  std::memcpy(&jsonLength, glb.data() + 12, 4);
  Glb out;
  out.json.assign(reinterpret_cast<const char*>(glb.data() + 20), jsonLength);
  uint32_t binLength;
  std::memcpy(&binLength, glb.data() + 20 + jsonLength, 4);
  out.bin.assign(glb.begin() + 28 + jsonLength, glb.begin() + 28 + jsonLength + binLength);
  return out;
}
// Takes a copy because it pads the JSON: chunks must end on a multiple of four bytes, an edit may
// change the length, and trailing spaces mean nothing in JSON.
std::vector<uint8_t> Join(Glb parts) {
  while (parts.json.size() % 4 != 0) parts.json.push_back(' ');
  std::vector<uint8_t> out(12);
  const auto add = [&](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  const uint32_t jsonLength = static_cast<uint32_t>(parts.json.size());
  const uint32_t binLength = static_cast<uint32_t>(parts.bin.size());
  add(&jsonLength, 4);
  add("JSON", 4);
  add(parts.json.data(), parts.json.size());
  add(&binLength, 4);
  add("BIN\0", 4);
  add(parts.bin.data(), parts.bin.size());
  // Filled in last, over the 12 bytes reserved at the front, because the total length is known
  // only now.
  const uint32_t header[3] = {0x46546C67, 2, static_cast<uint32_t>(out.size())};
  std::memcpy(out.data(), header, 12);
  return out;
}
std::vector<uint8_t> Replace(const std::vector<uint8_t>& glb, const std::string& from, const std::string& to) {
  Glb parts = Split(glb);
  // Only the first match is changed. A missing pattern fails the test through EXPECT_NE, as ASSERT
  // macros cannot be used in a function that returns a value.
  const size_t at = parts.json.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) parts.json.replace(at, from.size(), to);
  return Join(parts);
}

TEST(GltfDocumentTest, ScenesComeBackInTheEngineFrame) {
  for (const auto mirror : {Handedness::MirrorAxis::X, Handedness::MirrorAxis::Z}) {
    GltfWriteOptions options;
    options.mirror = mirror;
    // The writer mirrors one axis and ReadScene is given the same one to mirror back, so the
    // expected values are the same in both passes.
    const GltfDocument document = GltfDocument::Parse(WriteGltf(Tiny(), options));
    ASSERT_EQ(document.SceneCount(), 1);
    std::vector<int32_t> nodeMap;
    const ModelScene scene = document.ReadScene(0, "Tiny", &nodeMap, mirror);
    ASSERT_EQ(scene.nodes.size(), 3u);
    EXPECT_EQ(nodeMap, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(scene.nodes[2].parent, 1);
    EXPECT_EQ(scene.nodes[1].localPosition, Vector3(0.5f, 0, 0));
    EXPECT_EQ(scene.nodes[1].localRotation, Quaternion::Euler(0, 30, 0));
    const ModelMesh& mesh = scene.meshes.at(0);
    EXPECT_EQ(mesh.vertices[2], Vector3(0, 1, 0.5f));
    EXPECT_EQ(mesh.subMeshes[0], (std::vector<int32_t>{0, 2, 1}));  // winding kept in the engine's sense
    EXPECT_EQ(mesh.bones, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(mesh.rootBone, 1);
    EXPECT_FLOAT_EQ(mesh.bindposes[1].m13, -1.0f);
    EXPECT_FLOAT_EQ(mesh.bindposes[1].m23, -0.25f);
    EXPECT_FLOAT_EQ(mesh.boneWeights[1].weight1, 0.5f);
  }
}

TEST(GltfDocumentTest, HumanoidFacesForwardWithItsLeftHandAtMinusX) {
  const auto model = appweave::synth::BuildHumanoidModel();
  const ModelScene scene = GltfDocument::Parse(WriteGltf(model.scene, {})).ReadScene(0, "h");
  ASSERT_EQ(scene.nodes.size(), model.scene.nodes.size());
  ASSERT_EQ(scene.animations.size(), 1u);
  EXPECT_EQ(scene.animations[0].channels.size(), 5u);
  EXPECT_NEAR(scene.animations[0].duration, 1.0f, 1e-6f);
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    EXPECT_LT(Vector3::Distance(scene.nodes[i].localPosition, model.scene.nodes[i].localPosition), 1e-6f) << i;
  }
}

TEST(GltfDocumentTest, BadFilesAreRefusedWithAClearError) {
  const std::vector<uint8_t> glb = WriteGltf(Tiny(), {});
  // Tries every shorter length, from the empty file to one byte missing. Either Parse or ReadScene
  // may throw, so both sit in one expression.
  for (size_t length = 0; length < glb.size(); ++length) {
    EXPECT_THROW(GltfDocument::Parse(std::span(glb).first(length)).ReadScene(0, "x"), ArgumentException) << length;
  }
  struct Case {
    const char* from;
    const char* to;
  };
  // Each edit breaks one rule a reader has to check.
  const Case cases[] = {{"\"count\":3", "\"count\":3000000"},      {"\"bufferView\":0,", "\"bufferView\":0,\"byteOffset\":99999,"},
                        {"\"mode\":4", "\"mode\":1"},              {"\"joints\":[1,2]", "\"joints\":[1,7]"},
                        {"\"children\":[2]", "\"children\":[1]"},  {"\"nodes\":[0,1]", "\"nodes\":[0,1,2]"},
                        {"\"skin\":0", "\"skin\":3"},              {"\"mesh\":0", "\"mesh\":9"}};
  // For example, children [1] makes node 1 its own child, nodes [0,1,2] lists as a root a node
  // that already has a parent, and joint 7 and mesh 9 lie past the end of their lists. Each edit
  // starts from the intact file.
  for (const Case& c : cases) {
    EXPECT_THROW(GltfDocument::Parse(Replace(glb, c.from, c.to)).ReadScene(0, "x"), ArgumentException) << c.to;
  }
  // A buffer in another file is never read.
  Glb parts = Split(glb);
  parts.json.replace(parts.json.find("\"buffers\":[{"), 12, "\"buffers\":[{\"uri\":\"/etc/passwd\",");
  EXPECT_THROW(GltfDocument::Parse(Join(parts)), ArgumentException);
}

class AssetBundleTest : public ::testing::Test {
 protected:
  void TearDown() override { Scene::Clear(); }
};

TEST_F(AssetBundleTest, ScenesAreAssetsLoadedAsInactivePrefabs) {
  const std::string path = ::testing::TempDir() + "bundle.glb";
  GltfWriteOptions options;
  options.sceneName = "assets/avatar.prefab";
  const auto bytes = WriteGltf(Tiny(), options);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the bundle is opened.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"assets/avatar.prefab"});
  // The lookup ignores case, and the second load below returns the same object, not another copy.
  const Ref<GameObject> prefab = bundle->LoadAsset("Assets/Avatar.PREFAB");
  ASSERT_TRUE(prefab);
  EXPECT_FALSE(prefab->activeSelf());
  EXPECT_EQ(bundle->LoadAsset("assets/avatar.prefab"), prefab);
  EXPECT_FALSE(bundle->LoadAsset("missing"));
  // The argument includes inactive objects, which is needed because the prefab itself is inactive.
  EXPECT_TRUE(prefab->GetComponentInChildren<SkinnedMeshRenderer>(true));
  bundle->Unload(false);
  EXPECT_TRUE(prefab);  // kept until unused assets go
  EXPECT_TRUE(bundle->GetAllAssetNames().empty());
  // The reference is still held here, yet it tests false afterwards: a reference to a destroyed
  // object counts as null.
  AssetBundle::UnloadUnusedAssets();
  EXPECT_FALSE(prefab);

  LogCapture log;
  const std::string junk = ::testing::TempDir() + "junk.glb";
  std::ofstream(junk, std::ios::binary) << "not a bundle at all";
  // At this level a bad file gives a null reference and a warning, where GltfDocument::Parse
  // throws.
  EXPECT_FALSE(AssetBundle::LoadFromFile(junk));
  EXPECT_TRUE(log.Contains(LogType::Warning, "AssetBundle"));
}

}  // namespace
}  // namespace engine
