/*
 * Decodes the bytes of an avatar file into node arrays and engine meshes. Decode checks the magic,
 * collects the chunk table by tag, then hands the hierarchy chunk to ReadHier and the mesh chunk
 * to ReadMeshChunk, which calls ReadMesh for each descriptor. All of them move one shared
 * ByteReader, so a helper seeks to its own section before reading and leaves the position wherever
 * it stopped. Section offsets inside a chunk count from that chunk's start, not from the start of
 * the file.
 */
#include "app/avatar/AvatarMeshBuilder.h"

#include <algorithm>
#include <map>
#include <vector>

#include "app/avatar/AvatarFileFormat.h"
#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/ByteReader.h"
#include "app/foundation/Errors.h"

namespace appweave {

namespace fmt = AvatarFileFormat;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Ref;

namespace {

constexpr std::string_view kWhat = "avatar file";

// Seeks to base + offset with the sum checked.
void SeekTo(ByteReader& in, uint64_t base, uint64_t offset) {
  // The test is written as a subtraction because base + offset could wrap around 64 bits and land
  // on a valid but wrong position.
  if (offset > UINT64_MAX - base) in.ThrowEnd("offset " + std::to_string(offset));
  in.Seek(base + offset);
}

// Names sit in one blob as zero-terminated texts, and a separate table gives each name's start.
// With a blob of "Hips", 0, "Neck", 0, the offsets 0 and 5 give "Hips" and "Neck".
std::vector<std::string> ReadNames(ByteReader& in, uint64_t base, uint64_t nameSection, uint64_t offsetSection,
                                   uint32_t count, uint32_t blobSize) {
  SeekTo(in, base, nameSection);
  const auto blob = in.ReadBytes(blobSize);
  SeekTo(in, base, offsetSection);
  in.RequireElements(count, 4);
  std::vector<std::string> names;
  names.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = in.ReadU32();
    // An offset equal to the blob size is allowed and gives an empty name. A text without a
    // closing zero ends at the end of the blob.
    if (offset > blob.size()) in.ThrowInvalid("name offset " + std::to_string(offset) + " beyond the name blob");
    const auto rest = blob.subspan(offset);
    const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
    names.emplace_back(reinterpret_cast<const char*>(rest.data()), static_cast<size_t>(end - rest.begin()));
  }
  return names;
}

// The lists are packed back to back, each as a count followed by that many indices, so they can
// only be found by reading from the front. The values 2, 5, 6, 0 with count 2 give the lists {5,
// 6} and {}.
std::vector<std::vector<int32_t>> ReadBoneLists(ByteReader& in, uint64_t base, uint64_t section, uint32_t count,
                                                uint32_t blobSize) {
  SeekTo(in, base, section);
  // A second reader over just the blob keeps a wrong list count from running on into the sections
  // behind it.
  ByteReader blob(in.ReadBytes(blobSize), "avatar file bone lists");
  // Every list holds at least its count.
  blob.RequireElements(count, 4);
  std::vector<std::vector<int32_t>> lists;
  lists.reserve(count);
  for (uint32_t l = 0; l < count; ++l) {
    const int32_t n = blob.ReadI32();
    if (n < 0) blob.ThrowInvalid("negative bone list count");
    blob.RequireElements(static_cast<uint64_t>(n), 4);
    std::vector<int32_t>& list = lists.emplace_back();
    list.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) list.push_back(blob.ReadI32());
  }
  return lists;
}

// Reads count elements in a row from one section. The elementSize must equal the bytes one readOne
// call consumes, because the space check before the reserve relies on it: 100 positions of 12
// bytes need 1200 bytes present.
template <class T, class ReadOne>
std::vector<T> ReadArray(ByteReader& in, uint64_t base, uint64_t section, uint64_t count, uint64_t elementSize,
                         ReadOne&& readOne) {
  SeekTo(in, base, section);
  in.RequireElements(count, elementSize);
  std::vector<T> out;
  out.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) out.push_back(readOne());
  return out;
}

void ReadHier(ByteReader& in, const fmt::ChunkEntry& entry, AvatarFileData& data) {
  const uint64_t base = entry.offset;
  in.Seek(base);
  const uint32_t n = in.ReadU32();
  const uint32_t nameBlobSize = in.ReadU32();
  const uint32_t listCount = in.ReadU32();
  const uint32_t listBlobSize = in.ReadU32();
  const uint32_t rootCount = in.ReadU32();
  uint64_t s[8];
  // The whole header is read before the first section, since the section readers move the shared
  // position. The offsets are, in order: names, name offsets, bone lists, parents, positions,
  // rotations, scales, mesh root bones.
  for (uint64_t& offset : s) offset = in.ReadU64();
  data.nodeNames = ReadNames(in, base, s[0], s[1], n, nameBlobSize);
  data.meshBoneLists = ReadBoneLists(in, base, s[2], listCount, listBlobSize);
  // Parents, positions, rotations and scales are read with the same n as the names, so index i
  // means the same node in all five arrays.
  data.parentIndices = ReadArray<int32_t>(in, base, s[3], n, 4, [&] { return in.ReadI32(); });
  data.localPositions = ReadArray<engine::Vector3>(in, base, s[4], n, 12, [&] {
    const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
    return engine::Vector3{x, y, z};
  });
  data.localRotations = ReadArray<engine::Quaternion>(in, base, s[5], n, 16, [&] {
    const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32(), w = in.ReadF32();
    return engine::Quaternion{x, y, z, w};
  });
  data.localScales = ReadArray<engine::Vector3>(in, base, s[6], n, 12, [&] {
    const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
    return engine::Vector3{x, y, z};
  });
  data.meshRootBones = ReadArray<int32_t>(in, base, s[7], rootCount, 4, [&] { return in.ReadI32(); });
}

fmt::MeshDescriptor ReadDescriptor(ByteReader& in) {
  fmt::MeshDescriptor d;
  d.vertexCount = in.ReadU32();
  d.indexCount = in.ReadU32();
  d.subMeshCount = in.ReadU32();
  d.indexBits = in.ReadU32();
  // The order of this list is the order of the fields in the file; moving an entry would silently
  // swap two sections.
  for (uint64_t* offset : {&d.positions, &d.normals, &d.tangents, &d.texCoords, &d.colours, &d.boneIndices,
                           &d.boneWeights, &d.indices, &d.subMeshTable, &d.bindPoses}) {
    *offset = in.ReadU64();
  }
  d.bindPoseCount = in.ReadU32();
  (void)in.ReadU32();
  return d;
}

Ref<Mesh> ReadMesh(ByteReader& in, uint64_t base, const fmt::MeshDescriptor& d, uint32_t mask) {
  // Checked first because the index reader below derives its element size from it: 16 bits give 2
  // bytes, 32 bits give 4.
  if (d.indexBits != 16 && d.indexBits != 32) in.ThrowInvalid("index bits " + std::to_string(d.indexBits));
  const uint64_t v = d.vertexCount;
  Ref<Mesh> mesh = Mesh::Create();
  if (d.indexBits == 32) mesh->SetIndexFormat(engine::IndexFormat::UInt32);
  mesh->SetVertices(ReadArray<engine::Vector3>(in, base, d.positions, v, 12, [&] {
    const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
    return engine::Vector3{x, y, z};
  }));
  // An optional attribute needs both its bit in the chunk-wide mask and a non-zero offset in this
  // mesh's descriptor, so single meshes can lack what the others have.
  if ((mask & fmt::kNormals) != 0 && d.normals != 0) {
    mesh->SetNormals(ReadArray<engine::Vector3>(in, base, d.normals, v, 12, [&] {
      const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
      return engine::Vector3{x, y, z};
    }));
  }
  if ((mask & fmt::kTangents) != 0 && d.tangents != 0) {
    mesh->SetTangents(ReadArray<engine::Vector4>(in, base, d.tangents, v, 16, [&] {
      const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32(), w = in.ReadF32();
      return engine::Vector4{x, y, z, w};
    }));
  }
  if ((mask & fmt::kTexCoords) != 0 && d.texCoords != 0) {
    mesh->SetUVs(ReadArray<engine::Vector2>(in, base, d.texCoords, v, 8, [&] {
      const float x = in.ReadF32(), y = in.ReadF32();
      return engine::Vector2{x, y};
    }));
  }
  if ((mask & fmt::kColours) != 0 && d.colours != 0) {
    mesh->SetColors32(ReadArray<engine::Color32>(in, base, d.colours, v, 4, [&] {
      const uint8_t r = in.ReadU8(), g = in.ReadU8(), b = in.ReadU8(), a = in.ReadU8();
      return engine::Color32{r, g, b, a};
    }));
  }
  if ((mask & fmt::kBoneWeights) != 0 && d.boneIndices != 0 && d.boneWeights != 0) {
    const auto indices = ReadArray<std::array<uint16_t, 4>>(in, base, d.boneIndices, v, 8, [&] {
      const uint16_t a = in.ReadU16(), b = in.ReadU16(), c = in.ReadU16(), e = in.ReadU16();
      return std::array<uint16_t, 4>{a, b, c, e};
    });
    const auto weights = ReadArray<std::array<float, 4>>(in, base, d.boneWeights, v, 8, [&] {
      std::array<float, 4> w{};
      // Weights are stored as 16-bit fractions, 65535 standing for 1.
      for (float& x : w) x = static_cast<float>(in.ReadU16()) / 65535.0f;
      return w;
    });
    std::vector<engine::BoneWeight> boneWeights;
    boneWeights.reserve(static_cast<size_t>(v));
    for (size_t i = 0; i < indices.size(); ++i) {
      std::array<float, 4> w = weights[i];
      const float sum = w[0] + w[1] + w[2] + w[3];
      // Rounding can leave the four weights off a sum of 1, so they are divided by it: stored
      // values 32768, 16384, 0, 0 become 2/3, 1/3, 0, 0. A vertex with no weight at all keeps its
      // zeros, which avoids a division by zero.
      if (sum > 0.0f) {
        for (float& x : w) x /= sum;
      }
      boneWeights.push_back({w[0], w[1], w[2], w[3], indices[i][0], indices[i][1], indices[i][2], indices[i][3]});
    }
    mesh->SetBoneWeights(std::move(boneWeights));
    // Bind poses are read just for skinned meshes, and their number comes from the descriptor
    // rather than from the vertex count.
    if (d.bindPoses != 0 && d.bindPoseCount != 0) {
      mesh->SetBindposes(ReadArray<Matrix4x4>(in, base, d.bindPoses, d.bindPoseCount, 64, [&] {
        Matrix4x4 m;
        for (int r = 0; r < 4; ++r) {
          // The file holds matrices row by row, so the column runs fastest.
          for (int c = 0; c < 4; ++c) m(r, c) = in.ReadF32();
        }
        return m;
      }));
    }
  }
  const auto indices = ReadArray<int32_t>(in, base, d.indices, d.indexCount, d.indexBits / 8, [&]() -> int32_t {
    const uint32_t index = d.indexBits == 32 ? in.ReadU32() : in.ReadU16();
    // With this check in place the triangles set below refer to existing vertices only. A mesh
    // with 0 vertices therefore accepts no index.
    if (index >= v) in.ThrowInvalid("index " + std::to_string(index) + " outside " + std::to_string(v) + " vertices");
    return static_cast<int32_t>(index);
  });
  SeekTo(in, base, d.subMeshTable);
  in.RequireElements(d.subMeshCount, 8);
  mesh->SetSubMeshCount(static_cast<int>(d.subMeshCount));
  for (uint32_t s = 0; s < d.subMeshCount; ++s) {
    // Both values are widened to 64 bits so that their sum cannot wrap: a first of 4294967295 with
    // a count of 6 is rejected instead of turning into 5.
    const uint64_t first = in.ReadU32();
    const uint64_t count = in.ReadU32();
    if (first + count > indices.size()) in.ThrowInvalid("sub-mesh " + std::to_string(s) + " outside the index list");
    // A count of 9 makes three triangles, 10 is rejected, and 0 passes as an empty sub-mesh.
    if (count % 3 != 0) in.ThrowInvalid("sub-mesh " + std::to_string(s) + " is not a triangle list");
    mesh->SetTriangles(std::span<const int32_t>(indices).subspan(static_cast<size_t>(first), static_cast<size_t>(count)),
                       static_cast<int>(s), false);
  }
  mesh->RecalculateBounds();
  return mesh;
}

void ReadMeshChunk(ByteReader& in, const fmt::ChunkEntry& entry, AvatarFileData& data) {
  const uint64_t base = entry.offset;
  in.Seek(base);
  const int32_t count = in.ReadI32();
  const uint32_t mask = in.ReadU32();
  (void)in.ReadU32();
  (void)in.ReadU32();
  if (count < 0) in.ThrowInvalid("negative mesh count");
  // The descriptor table starts right after the 16 header bytes.
  const uint64_t table = in.Position();
  in.RequireElements(static_cast<uint64_t>(count), fmt::kMeshDescriptorSize);
  std::vector<Ref<Mesh>> meshes;
  meshes.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // ReadMesh leaves the reader somewhere in the vertex or index data, so the position of each
    // descriptor is computed afresh from the table start.
    in.Seek(table + fmt::kMeshDescriptorSize * static_cast<uint64_t>(i));
    const fmt::MeshDescriptor d = ReadDescriptor(in);
    meshes.push_back(ReadMesh(in, base, d, mask));
  }
  data.meshes = std::move(meshes);
}

}  // namespace

AvatarFileData AvatarMeshBuilder::Decode(std::span<const uint8_t> bytes) {
  // The size is tested before the comparison, which would otherwise read past the end of a shorter
  // input.
  if (bytes.size() < fmt::kMagic.size() || !std::equal(fmt::kMagic.begin(), fmt::kMagic.end(), bytes.begin())) {
    throw InvalidDataError("avatar file: not an avatar file (no TQAV magic)");
  }
  ByteReader in(bytes, kWhat);
  in.Seek(fmt::kMagic.size());
  (void)in.ReadU32();  // version: not checked
  (void)in.ReadU32();
  const uint32_t chunkCount = in.ReadU32();
  const uint64_t tableOffset = in.ReadU64();
  (void)in.ReadU64();
  in.Seek(tableOffset);
  in.RequireElements(chunkCount, fmt::kChunkEntrySize);
  std::map<uint32_t, fmt::ChunkEntry> chunks;
  for (uint32_t i = 0; i < chunkCount; ++i) {
    fmt::ChunkEntry e;
    e.tag = in.ReadU32();
    (void)in.ReadU32();
    e.offset = in.ReadU64();
    e.size = in.ReadU64();
    (void)in.ReadU64();
    chunks[e.tag] = e;  // a later entry of a tag replaces an earlier one
  }
  AvatarFileData data;
  // The two chunks are decoded independently, so a file with just one of them still gives a
  // result, and their order in the file does not matter.
  if (const auto it = chunks.find(fmt::kHierTag); it != chunks.end()) ReadHier(in, it->second, data);
  if (const auto it = chunks.find(fmt::kMeshTag); it != chunks.end()) ReadMeshChunk(in, it->second, data);
  return data;
}

AvatarFileData AvatarMeshBuilder::ReadAvatarFile(const std::string& path) {
  // The file's bytes are a temporary that lives until Decode returns, so the returned data must
  // not keep views into them; names, for instance, are copied into strings.
  return Decode(BinaryFile::Read(path, AvatarLiterals::kMaxAvatarFileBytes, kWhat));
}

}  // namespace appweave
