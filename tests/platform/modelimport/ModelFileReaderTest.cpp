/*
 * Reads generated and hand-written model files through ModelFileReader and checks the scene that
 * comes back, then checks how WorkerTask reports its outcome. The humanoid test holds several
 * formats to one set of expectations, while the later reader tests write small files into a
 * scratch folder and read them back by path. Input that cannot be read must surface as
 * ArgumentException. The worker test starts a task, waits, and then looks at its value, error and
 * state.
 */
#include "platform/modelimport/ModelFileReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "platform/engine/base/EngineException.h"
#include "platform/modelimport/WorkerTask.h"
#include "tests/app/avatar/AvatarTestFiles.h"
#include "tools/humanoid_generator/GltfWriter.h"

namespace engine {
namespace {

using appweave::test_support::GeneratedHumanoidFiles;

// Returns the first node with that name, or null when there is none. The pointer leads into
// scene.nodes, so it holds only while the scene lives and its node list is left alone.
const ModelNode* NodeNamed(const ModelScene& scene, const std::string& name) {
  for (const ModelNode& n : scene.nodes) {
    if (n.name == name) return &n;
  }
  return nullptr;
}

TEST(ModelFileReaderTest, EveryGeneratedFormatGivesTheSameHumanoidInMetres) {
  const auto& files = GeneratedHumanoidFiles();
  for (const std::string& path : {files.gltf, files.glb, files.fbx}) {
    SCOPED_TRACE(path);
    const ModelScene scene = ModelFileReader::Read(path, "humanoid");
    EXPECT_EQ(scene.name, "humanoid");
    const ModelNode* hips = NodeNamed(scene, "Hips");
    const ModelNode* leftArm = NodeNamed(scene, "LeftArm");
    // A fatal check, because both pointers are dereferenced below; a missing node ends the whole
    // test, including the paths not yet read.
    ASSERT_TRUE(hips && leftArm);
    EXPECT_LT(Vector3::Distance(hips->localPosition, {0.0f, 1.0f, 0.0f}), 1e-4f);
    EXPECT_LT(leftArm->localPosition.x, 0.0f);  // the left side is -x
    // Three sub-meshes (the FBX exporter splits the body per material into two meshes), all
    // skinned over the 54 bones below the armature, at most four weights per vertex, summing to 1.
    std::set<std::string> boneNames;
    size_t subMeshes = 0;
    for (const ModelMesh& mesh : scene.meshes) {
      subMeshes += mesh.subMeshes.size();
      // The two lists run in parallel: each bone index needs its own bind pose.
      EXPECT_EQ(mesh.bindposes.size(), mesh.bones.size());
      EXPECT_FALSE(mesh.tangents.empty());
      // Entries of mesh.bones are indices into scene.nodes. Collecting names in a set counts a
      // bone shared by several meshes once, so the total is the same however a format splits the
      // body.
      for (int32_t bone : mesh.bones) boneNames.insert(scene.nodes[static_cast<size_t>(bone)].name);
      for (const BoneWeight& w : mesh.boneWeights) EXPECT_NEAR(w.weight0 + w.weight1 + w.weight2 + w.weight3, 1.0f, 1e-5f);
    }
    EXPECT_EQ(subMeshes, 3u);
    EXPECT_EQ(boneNames.size(), 54u);
    ASSERT_EQ(scene.animations.size(), 1u);
    EXPECT_NEAR(scene.animations[0].duration, 1.0f, 1e-3f);
    size_t keys = 0;
    // Takes the longest rotation track, since channels may carry differing numbers of keys.
    for (const ModelChannel& c : scene.animations[0].channels) keys = std::max(keys, c.rotations.times.size());
    EXPECT_EQ(keys, 31u);  // every key came through
  }
}

TEST(ModelFileReaderTest, OtherFormatsAndFailures) {
  appweave::test_support::ScratchFolder folder;
  const std::string obj = folder.File("quad.obj");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(obj) << "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
  const ModelScene scene = ModelFileReader::Read(obj, "quad");
  ASSERT_EQ(scene.meshes.size(), 1u);
  // The four-cornered face becomes two triangles, so 2 * 3 = 6 indices.
  EXPECT_EQ(scene.meshes[0].subMeshes[0].size(), 6u);  // triangulated
  // The file's second vertex is (1, 0, 0) and comes back with x = -1. Negation is exact in
  // floating point, so no tolerance is needed.
  EXPECT_EQ(scene.meshes[0].vertices[1].x, -1.0f);     // mirrored into the engine's frame
  EXPECT_THROW(ModelFileReader::Read(folder.File("missing.fbx"), "x"), ArgumentException);
  const std::string junk = folder.File("junk.fbx");
  std::ofstream(junk) << "Kaydara FBX Binary  \0garbage";
  EXPECT_THROW(ModelFileReader::Read(junk, "x"), ArgumentException);
  // A file is read by the importer of its extension only: text of another format under a model
  // extension, or an extension no importer claims, is refused rather than sniffed.
  const std::string misnamed = folder.File("quad.glb");
  std::ofstream(misnamed) << "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  EXPECT_THROW(ModelFileReader::Read(misnamed, "x"), ArgumentException);
  const std::string unknown = folder.File("quad.model");
  std::ofstream(unknown) << "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  EXPECT_THROW(ModelFileReader::Read(unknown, "x"), ArgumentException);
}

TEST(ModelFileReaderTest, EveryTruncationOfABinaryGltfIsRefused) {
  appweave::test_support::ScratchFolder folder;
  // A small skinned model: the humanoid's head mesh alone would do, the whole file is 53 kB; take
  // the generator's GLB of a one-triangle scene instead.
  ModelScene tiny;
  tiny.name = "tiny";
  tiny.nodes = {{"Mesh", -1, {}, Quaternion::identity, Vector3::one, 0, {}, true},
                {"Bone", -1, {0, 1, 0}, Quaternion::identity, Vector3::one, -1, {}, true}};
  ModelMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // One weight entry for each of the three vertices.
  mesh.boneWeights.assign(3, BoneWeight{1, 0, 0, 0, 0, 0, 0, 0});
  mesh.subMeshes = {{0, 2, 1}};
  // Index 1 in tiny.nodes is "Bone"; the single bind pose below belongs to it.
  mesh.bones = {1};
  mesh.bindposes = {Matrix4x4::identity};
  tiny.meshes = {mesh};
  const std::vector<uint8_t> glb = appweave::synth::WriteGltf(tiny, {});
  const std::string path = folder.File("cut.glb");
  // Runs from the empty file up to one byte short of the whole, so a cut inside any part of the
  // file is tried.
  for (size_t length = 0; length < glb.size(); ++length) {
    // Each pass replaces the previous cut, and the stream closes before the read; binary mode
    // keeps the bytes free of newline translation.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(glb.data()),
                                                                  static_cast<std::streamsize>(length));
    EXPECT_THROW(ModelFileReader::Read(path, "cut"), ArgumentException) << length;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(glb.data()),
                                                                static_cast<std::streamsize>(glb.size()));
  // The counterpart to the loop: the uncut bytes do load, so the refusals above come from the cut
  // and not from the model itself.
  EXPECT_EQ(ModelFileReader::Read(path, "whole").meshes.size(), 1u);
}

TEST(WorkerTaskTest, ResultsErrorsAndTimeOuts) {
  auto ok = WorkerTask<int>::Start([] { return 7; }, std::chrono::seconds(10));
  ok->Wait();
  EXPECT_FALSE(ok->keepWaiting());
  EXPECT_EQ(ok->TakeValue(), 7);
  EXPECT_EQ(ok->TakeValue(), std::nullopt);  // taken once
  // The return type is spelled out because a lambda that just throws would otherwise be deduced as
  // returning void.
  auto failing = WorkerTask<int>::Start([]() -> int { throw std::runtime_error("broken file"); }, std::chrono::seconds(10));
  failing->Wait();
  EXPECT_EQ(failing->Error(), "broken file");
  // The work sleeps 200 ms against a limit of 10 ms, so the limit passes long before a value
  // exists.
  auto slow = WorkerTask<int>::Start(
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 1;
      },
      std::chrono::milliseconds(10));
  slow->Wait();
  EXPECT_FALSE(slow->keepWaiting());
  // Waiting is over although the work has not finished; this pair of states tells a time-out from
  // a completed task.
  EXPECT_FALSE(slow->Finished());
  EXPECT_NE(slow->Error().find("no result within 10 ms"), std::string::npos);
  EXPECT_EQ(slow->TakeValue(), std::nullopt);
}

}  // namespace
}  // namespace engine
