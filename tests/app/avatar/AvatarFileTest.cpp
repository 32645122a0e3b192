/*
 * Checks the avatar file format by encoding small in-memory avatars and then comparing, decoding
 * or damaging the bytes. MakeMesh and TwoNodeData build the input, AvatarFileWriter turns it into
 * bytes, and AvatarMeshBuilder turns bytes back into AvatarFileData. Tests of damaged files find
 * their target by following the format's own offsets, from the header to the chunk table at the
 * end and from there to a payload, and patch a few bytes there. They therefore depend on the field
 * positions that the layout test pins down. Fields of AvatarFileData are optional, so a test
 * checks that they are present before using them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/avatar/AvatarFileFormat.h"
#include "app/avatar/AvatarFileWriter.h"
#include "app/avatar/AvatarMeshBuilder.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/ByteReader.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "tests/app/avatar/AvatarTestFiles.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::Mesh;
using engine::Ref;
using engine::Vector3;
namespace fmt = AvatarFileFormat;

// A mesh of vertexCount vertices on a line, its triangles split into subMeshes sub-meshes, every
// channel present unless switched off, two bones.
Ref<Mesh> MakeMesh(int vertexCount, int subMeshes, bool normals, bool weights) {
  Ref<Mesh> mesh = Mesh::Create("m" + std::to_string(vertexCount));
  // Chosen before the triangles are set. Smaller meshes keep the default format, which the reading
  // test expects to be 16-bit.
  if (vertexCount >= 65536) mesh->SetIndexFormat(engine::IndexFormat::UInt32);
  std::vector<Vector3> v;
  std::vector<Vector3> n;
  std::vector<engine::Vector2> uv;
  std::vector<engine::BoneWeight> w;
  for (int i = 0; i < vertexCount; ++i) {
    v.push_back({0.001f * static_cast<float>(i), static_cast<float>(i % 7), 0.5f});
    n.push_back({0.0f, 1.0f, 0.0f});
    uv.push_back({static_cast<float>(i % 3), 0.25f});
    w.push_back({0.75f, 0.25f, 0.0f, 0.0f, 0, 1, 0, 0});
  }
  mesh->SetVertices(v);
  if (normals) mesh->SetNormals(n);
  mesh->SetUVs(uv);
  // Weights and bind poses are set together. The two bind poses match the bone list {0, 1} that
  // TwoNodeData gives each mesh.
  if (weights) {
    mesh->SetBoneWeights(w);
    mesh->SetBindposes({engine::Matrix4x4::Translate({0.0f, -1.0f, 0.0f}), engine::Matrix4x4::identity});
  }
  mesh->SetSubMeshCount(subMeshes);
  // Triangles stay below index 65,536 (the 70,000-vertex mesh still needs 32-bit indices).
  const int usable = std::min(vertexCount, 65535);
  // The triangles are dealt out in turn, sub-mesh s starting at vertex s. With two sub-meshes, the
  // first takes vertices 0-2, 6-8 and so on, the second 1-3, 7-9 and so on, so their index lists
  // differ but share vertices. A trailing vertex may stay unused: four vertices in one sub-mesh
  // give the single triangle 0, 1, 2.
  for (int s = 0; s < subMeshes; ++s) {
    std::vector<int32_t> tris;
    for (int t = s; t + 2 < usable; t += 3 * subMeshes) tris.insert(tris.end(), {t, t + 1, t + 2});
    mesh->SetTriangles(tris, s);
  }
  return mesh;
}

// Wraps the meshes in a two-node hierarchy with each field present. Child has a turn and an uneven
// scale, so a rotation or scale lost on the way shows up in a comparison. An empty mesh list gives
// an avatar with nodes only.
AvatarFileData TwoNodeData(std::vector<Ref<Mesh>> meshes) {
  AvatarFileData data;
  data.nodeNames = std::vector<std::string>{"Root", "Child"};
  data.parentIndices = std::vector<int32_t>{-1, 0};
  data.localPositions = std::vector<Vector3>{{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  data.localRotations = std::vector<engine::Quaternion>{engine::Quaternion::identity, engine::Quaternion::Euler(0, 90, 0)};
  data.localScales = std::vector<Vector3>{Vector3::one, {1.0f, 2.0f, 1.0f}};
  // Both per-mesh lists take their length from meshes, so they must be filled before the vector is
  // moved away below.
  data.meshBoneLists = std::vector<std::vector<int32_t>>(meshes.size(), {0, 1});
  data.meshRootBones = std::vector<int32_t>(meshes.size(), 1);
  data.meshes = std::move(meshes);
  return data;
}

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. The
// order of the bytes therefore matters, not just their values.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Compares bytes with the golden file; STUDIO_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectGolden(const std::string& name, const std::string& content) {
  const std::string path = std::string(AVATAR_TEST_DATA) + "/" + name;
  // Only the presence of the variable counts: an empty value or "0" also rewrites the file. In
  // that mode nothing is compared, so the test passes whatever the content.
  if (std::getenv("STUDIO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << content;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string golden((std::istreambuf_iterator<char>(in)), {});
  // Comparing inside EXPECT_TRUE keeps the contents, which may be binary, out of the failure
  // message.
  EXPECT_TRUE(golden == content) << name << " differs from its golden file";
}

class AvatarFileTest : public test_support::SceneTest {};

TEST_F(AvatarFileTest, TwoMeshAvatarMatchesItsGoldenFiles) {
  // 70,000 + 4 vertices and 2 + 1 sub-meshes; only the small mesh has weights.
  const auto bytes = AvatarFileWriter::Encode(TwoNodeData({MakeMesh(70000, 2, true, false), MakeMesh(4, 1, false, true)}));
  // For the large avatar only the length and the hash are stored, as one line of text. The
  // one-triangle avatar below is stored whole, so a change in it can be traced to a byte.
  ExpectGolden("two_mesh_avatar.digest", std::to_string(bytes.size()) + " " + std::to_string(Fnv1a(bytes)) + "\n");
  const auto small = AvatarFileWriter::Encode(TwoNodeData({MakeMesh(3, 1, true, true)}));
  ExpectGolden("one_triangle_avatar.tqav", std::string(small.begin(), small.end()));
}

TEST_F(AvatarFileTest, LayoutPutsHeaderPayloadsAndTableOn16ByteBoundaries) {
  const auto bytes = AvatarFileWriter::Encode(TwoNodeData({MakeMesh(3, 1, true, true)}));
  ByteReader in(bytes, "test");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TQAV");
  // After the four magic bytes come three 32-bit words, the last being the chunk count. That puts
  // the 64-bit table offset at byte 16, where later tests seek directly.
  in.Seek(4);
  EXPECT_EQ(in.ReadU32(), 1u);
  EXPECT_EQ(in.ReadU32(), 0u);
  ASSERT_EQ(in.ReadU32(), 2u);
  const uint64_t table = in.ReadU64();
  EXPECT_EQ(table % 16, 0u);
  EXPECT_EQ(table + 2 * fmt::kChunkEntrySize, bytes.size());  // the file ends with the table
  in.Seek(table);
  // Payloads must follow each other without gaps: each entry has to start where the previous one
  // ended, the first right after the header and the last ending at the table. One pass reads 4 + 4
  // + 8 + 8 + 8 = 32 bytes, with the size stored twice.
  uint64_t expectedOffset = fmt::kHeaderSize;
  for (uint32_t tag : {fmt::kHierTag, fmt::kMeshTag}) {
    EXPECT_EQ(in.ReadU32(), tag);
    EXPECT_EQ(in.ReadU32(), 0u);
    const uint64_t offset = in.ReadU64();
    const uint64_t size = in.ReadU64();
    EXPECT_EQ(in.ReadU64(), size);
    EXPECT_EQ(offset, expectedOffset);
    EXPECT_EQ(offset % 16, 0u);
    EXPECT_EQ(size % 16, 0u);
    expectedOffset = offset + size;
  }
  EXPECT_EQ(expectedOffset, table);
}

// 0.5 * 65535 is 32767.5, halfway between two steps, and goes to the even 32768. Weights above 1
// are held at 65535, while negative weights and NaN become 0.
TEST_F(AvatarFileTest, WeightsQuantiseToTheNearestEvenStep) {
  struct Case {
    float weight;
    uint16_t stored;
  };
  for (const Case c : {Case{0.5f, 32768}, {1.0f, 65535}, {1.2f, 65535}, {-0.3f, 0}, {0.0f, 0},
                       {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    EXPECT_EQ(AvatarFileWriter::QuantizeWeight(c.weight), c.stored) << c.weight;
  }
}

TEST_F(AvatarFileTest, ReadingRestoresNodesMeshesAndRenormalisedWeights) {
  Ref<Mesh> big = MakeMesh(70000, 2, true, false);
  Ref<Mesh> small = MakeMesh(4, 1, false, true);
  // This is a copy, so the changed weights have to be handed back with SetBoneWeights before
  // encoding.
  auto w = small->boneWeights();
  w[0] = {0.9999f, 0.9999f, 0.0f, 0.0f, 3, 2, 0, 0};  // stored as 65535, 65535
  // The weights of this vertex sum to zero, so there is nothing to divide by when they are
  // renormalised.
  w[1] = {0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0};
  small->SetBoneWeights(w);
  const AvatarFileData read = AvatarMeshBuilder::Decode(AvatarFileWriter::Encode(TwoNodeData({big, small})));

  ASSERT_TRUE(read.nodeNames && read.meshes);
  EXPECT_EQ(*read.nodeNames, (std::vector<std::string>{"Root", "Child"}));
  EXPECT_EQ(*read.parentIndices, (std::vector<int32_t>{-1, 0}));
  EXPECT_TRUE(test_support::Near((*read.localScales)[1], {1.0f, 2.0f, 1.0f}));
  EXPECT_TRUE(test_support::SameRotation((*read.localRotations)[1], engine::Quaternion::Euler(0, 90, 0)));
  EXPECT_EQ(*read.meshRootBones, (std::vector<int32_t>{1, 1}));
  ASSERT_EQ(read.meshes->size(), 2u);
  // These references point into meshes owned by read, which has to stay alive as long as they are
  // used.
  const Mesh& a = *(*read.meshes)[0];
  const Mesh& b = *(*read.meshes)[1];
  EXPECT_EQ(a.vertexCount(), 70000);
  EXPECT_EQ(a.indexFormat(), engine::IndexFormat::UInt32);  // 70,000 vertices, indices all below 65,536
  EXPECT_EQ(b.indexFormat(), engine::IndexFormat::UInt16);
  ASSERT_EQ(a.subMeshCount(), 2);
  // The second sub-mesh is compared because its indices come back right only if the start and
  // length of its range were kept as well.
  EXPECT_EQ(a.GetIndices(1), big->GetIndices(1));
  EXPECT_EQ(a.normals().size(), 70000u);
  EXPECT_TRUE(b.normals().empty());            // the mask has normals, this mesh had none
  EXPECT_TRUE(a.boneWeights().empty());        // ... and bone weights, which only b had
  ASSERT_EQ(b.boneWeights().size(), 4u);
  // The two stored weights are equal and add up to more than 1, so dividing each by their sum
  // gives 0.5.
  EXPECT_FLOAT_EQ(b.boneWeights()[0].weight0, 0.5f);
  EXPECT_FLOAT_EQ(b.boneWeights()[0].weight1, 0.5f);
  // Bone index 3 comes back unchanged although the mesh lists only two bones.
  EXPECT_EQ(b.boneWeights()[0].boneIndex0, 3);
  EXPECT_FLOAT_EQ(b.boneWeights()[1].weight0, 0.0f);  // all zero stays zero
  ASSERT_EQ(b.bindposes().size(), 2u);
  EXPECT_TRUE(test_support::Near(b.bindposes()[0], engine::Matrix4x4::Translate({0.0f, -1.0f, 0.0f}), 0.0f));
  // The last vertex has x = 0.001 * 69,999 = 69.999, and y = i % 7 reaches 6. The tolerance leaves
  // room for float rounding.
  EXPECT_TRUE(test_support::Near(a.bounds().max(), {69.999f, 6.0f, 0.5f}, 1e-3f));
}

TEST_F(AvatarFileTest, MeshWithoutWeightsKeepsNoBindPoses) {
  Ref<Mesh> mesh = MakeMesh(3, 1, true, false);
  // MakeMesh sets no bind poses when weights are off, so one is added by hand to give the encoder
  // something to drop.
  mesh->SetBindposes({engine::Matrix4x4::identity});
  const AvatarFileData read = AvatarMeshBuilder::Decode(AvatarFileWriter::Encode(TwoNodeData({mesh})));
  EXPECT_TRUE((*read.meshes)[0]->bindposes().empty());
}

TEST_F(AvatarFileTest, ChunkTableRulesAndMissingChunks) {
  auto bytes = AvatarFileWriter::Encode(TwoNodeData({MakeMesh(3, 1, true, true)}));
  ByteReader header(bytes, "test");
  header.Seek(16);
  const uint64_t table = header.ReadU64();
  // Only HIER: the MESH entry becomes an unknown tag.
  auto onlyHier = bytes;
  // HIER comes first, so one entry size past the table start is the MESH entry. Only its tag
  // changes; its offset and size stay valid, and the unknown chunk is skipped rather than refused.
  std::memcpy(onlyHier.data() + table + fmt::kChunkEntrySize, "XXXX", 4);
  const AvatarFileData hierOnly = AvatarMeshBuilder::Decode(onlyHier);
  EXPECT_TRUE(hierOnly.nodeNames);
  EXPECT_FALSE(hierOnly.meshes);
  // HIER twice: the later entry wins (pointing it at the MESH payload makes the read fail).
  auto twice = bytes;
  // Hierarchy data alone decodes, as shown above, so the failure can only come from the second
  // entry being used.
  std::memcpy(twice.data() + table + fmt::kChunkEntrySize, "HIER", 4);
  EXPECT_THROW(AvatarMeshBuilder::Decode(twice), AppError);
}

TEST_F(AvatarFileTest, SameNamesAreStoredTwiceAndOffsetsAreChecked) {
  AvatarFileData data = TwoNodeData({});
  data.nodeNames = std::vector<std::string>{"Bone", "Bone"};
  auto bytes = AvatarFileWriter::Encode(data);
  EXPECT_EQ(*AvatarMeshBuilder::Decode(bytes).nodeNames, (std::vector<std::string>{"Bone", "Bone"}));
  // The second name offset (5) moved to the blob's size (10) reads empty, beyond it fails.
  const uint64_t base = fmt::kHeaderSize;
  ByteReader in(bytes, "test");
  // The 64-bit value 28 bytes into the HIER payload tells where the list of name offsets starts,
  // counted from the start of that payload. Each name offset takes four bytes, so the patches
  // below add 4 to reach the second.
  in.Seek(base + 20 + 8);
  const uint64_t offsets = in.ReadU64();
  uint32_t atEnd = 10;
  std::memcpy(bytes.data() + base + offsets + 4, &atEnd, 4);
  EXPECT_EQ((*AvatarMeshBuilder::Decode(bytes).nodeNames)[1], "");
  uint32_t beyond = 11;
  std::memcpy(bytes.data() + base + offsets + 4, &beyond, 4);
  EXPECT_THROW(AvatarMeshBuilder::Decode(bytes), InvalidDataError);
}

TEST_F(AvatarFileTest, BadInputGivesClearErrorsAtEveryTruncation) {
  const auto bytes = AvatarFileWriter::Encode(TwoNodeData({MakeMesh(5, 2, true, true), MakeMesh(3, 1, false, false)}));
  // The chunk table closes the file, so even a cut of one byte damages its last entry. Where the
  // cut falls decides which check fails first, so only the common AppError is expected.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_THROW(AvatarMeshBuilder::Decode(cut), AppError) << length;
  }
  // An interrupted write leaves 32 zero bytes in front: no magic.
  std::vector<uint8_t> unfinished = bytes;
  std::fill(unfinished.begin(), unfinished.begin() + 32, uint8_t{0});
  EXPECT_THROW(AvatarMeshBuilder::Decode(unfinished), InvalidDataError);
  // A huge stated count with few bytes behind it fails before allocating.
  std::vector<uint8_t> huge = bytes;
  const uint32_t many = 0xFFFFFFFF;
  std::memcpy(huge.data() + fmt::kHeaderSize, &many, 4);  // node count
  EXPECT_THROW(AvatarMeshBuilder::Decode(huge), EndOfStreamError);
}

TEST_F(AvatarFileTest, TrianglesAndIndicesAreChecked) {
  auto bytes = AvatarFileWriter::Encode(TwoNodeData({MakeMesh(6, 1, false, false)}));
  // The mesh's index list follows its positions; the first index becomes 6 (no such vertex).
  ByteReader header(bytes, "test");
  header.Seek(16);
  // The inner read runs first and yields the table offset. One entry further is MESH, and 8 bytes
  // into it, past the tag and a zero word, is the payload offset.
  header.Seek(header.ReadU64() + fmt::kChunkEntrySize + 8);
  const uint64_t meshBase = header.ReadU64();
  ByteReader descriptor(bytes, "test");
  descriptor.Seek(meshBase + fmt::kMeshHeaderSize + 72);
  const uint64_t indices = descriptor.ReadU64();
  auto outside = bytes;
  const uint16_t six = 6;
  // Six vertices allow indices 0 to 5, so 6 is the smallest bad one. Two bytes are written because
  // a mesh this small uses 16-bit indices.
  std::memcpy(outside.data() + meshBase + indices, &six, 2);
  EXPECT_THROW(AvatarMeshBuilder::Decode(outside), InvalidDataError);
  // A sub-mesh of 2 indices is not a triangle list.
  descriptor.Seek(meshBase + fmt::kMeshHeaderSize + 80);
  const uint64_t table = descriptor.ReadU64();
  auto partial = bytes;
  const uint32_t two = 2;
  // The word four bytes into the sub-mesh entry is its index count. The patch goes into a fresh
  // copy, so the bad index from above cannot cause this error.
  std::memcpy(partial.data() + meshBase + table + 4, &two, 4);
  EXPECT_THROW(AvatarMeshBuilder::Decode(partial), InvalidDataError);
}

TEST_F(AvatarFileTest, ExtractTakesRigBonesAndLeavesOutForeignRenderers) {
  test_support::HumanoidFixture f = test_support::BuildHumanoid();
  f.renderers[0]->SetSharedMesh(MakeMesh(3, 1, true, true));
  f.renderers[1]->SetSharedMesh(MakeMesh(3, 1, true, true));  // has a missing bone slot
  const Ref<engine::GameObject> foreign = engine::GameObject::Create("Foreign");
  foreign->transform()->SetParent(f.avatar->transform(), false);
  // Three of the four renderers must be left out: this one because its bone is outside the rig,
  // the one with the missing bone slot, and the one on the inactive object although its bone
  // belongs to the rig.
  const auto outsider = foreign->AddComponent<engine::SkinnedMeshRenderer>();
  outsider->SetBones({engine::GameObject::Create("NotABone")->transform()});
  outsider->SetSharedMesh(MakeMesh(3, 1, true, true));
  const Ref<engine::GameObject> hidden = engine::GameObject::Create("Hidden");
  hidden->transform()->SetParent(f.avatar->transform(), false);
  auto inactive = hidden->AddComponent<engine::SkinnedMeshRenderer>();
  inactive->SetBones({f.Bone(1)});
  inactive->SetSharedMesh(MakeMesh(3, 1, true, true));
  hidden->SetActive(false);
  const auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());

  engine::LogCapture log;
  const auto data = AvatarFileWriter::ExtractFromRenderer(rig);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->meshes->size(), 1u);  // Body only
  EXPECT_EQ((*data->meshRootBones)[0], 1);  // Hips
  EXPECT_EQ((*data->meshBoneLists)[0].size(), 54u);
  EXPECT_EQ(data->nodeNames->size(), 55u);
  // A rig with nothing to extract gives an empty result instead of throwing.
  EXPECT_FALSE(AvatarFileWriter::ExtractFromRenderer(engine::GameObject::Create("Empty")->AddComponent<RestPoseSolver>()));
}

TEST_F(AvatarFileTest, WriteRefusesAbsentFieldsAndReadsBackFromDisk) {
  test_support::ScratchFolder folder;
  AvatarFileData data = TwoNodeData({MakeMesh(3, 1, true, true)});
  const std::string path = folder.File("avatar.tqav");
  AvatarFileWriter::Write(path, data);
  EXPECT_EQ(AvatarMeshBuilder::ReadAvatarFile(path).nodeNames->size(), 2u);
  // One absent field makes Write throw, and it must do so before the file is created, so that no
  // partial file stays behind.
  data.localScales.reset();
  EXPECT_THROW(AvatarFileWriter::Write(folder.File("broken.tqav"), data), ArgumentMissingError);
  EXPECT_FALSE(std::filesystem::exists(folder.File("broken.tqav")));
  // A null mesh inside a present list is refused with the same error as an absent field.
  data = TwoNodeData({Ref<Mesh>()});
  EXPECT_THROW(AvatarFileWriter::Encode(data), ArgumentMissingError);
  EXPECT_THROW(AvatarMeshBuilder::ReadAvatarFile(folder.File("missing.tqav")), IoError);
}

}  // namespace
}  // namespace appweave
