/*
 * Turns a rig and its skinned meshes into the bytes of an avatar file. ExtractFromRenderer gathers
 * nodes and meshes into an AvatarFileData, Encode lays that out in memory, and Write stores the
 * result. Offsets and counts are known only once the content is written, so the header, the HIER
 * section table and the mesh descriptors are first reserved as zeros and patched afterwards.
 * ExtractFromRenderer logs standard exceptions and returns none, whereas Encode and Write let
 * errors reach the caller.
 */
#include "app/avatar/AvatarFileWriter.h"

#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "app/avatar/AvatarFileFormat.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/ByteWriter.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace appweave {

namespace fmt = AvatarFileFormat;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Ref;

namespace {

// The unsigned subtraction wraps, so the mask yields the distance to the next multiple of 16:
// position 84 gets 12 zeros and ends at 96, position 96 gets none.
void PadTo16(ByteWriter& out) { out.WriteZeros((0 - out.Position()) & (fmt::kAlignment - 1)); }

// Runs write as the payload of one chunk and returns its table entry.
template <class Write>
fmt::ChunkEntry WriteChunk(ByteWriter& out, uint32_t tag, Write&& write) {
  // The callback receives the payload's absolute start, from which it makes its own offsets
  // relative. The size is taken after padding, so the next chunk starts right at offset + size.
  fmt::ChunkEntry entry;
  entry.tag = tag;
  entry.offset = out.Position();
  write(entry.offset);
  PadTo16(out);
  entry.size = out.Position() - entry.offset;
  return entry;
}

// Writes five counts, a table of eight section offsets and then the sections. All required fields
// are fetched first, so an absent one throws before this payload has any bytes.
void WriteHier(ByteWriter& out, uint64_t start, const AvatarFileData& data) {
  const auto [names, parents, positions, rotations, scales] = RequireNodeFields(data);
  const auto& lists = RequireField(data.meshBoneLists, "meshBoneLists");
  const auto& roots = RequireField(data.meshRootBones, "meshRootBones");

  // Names are stored end to end, each closed by a zero byte, with their starts kept aside: "ab"
  // and "c" give offsets 0 and 3 and a blob of 5 bytes.
  ByteWriter nameBlob;
  std::vector<uint32_t> nameOffsets;
  for (const std::string& name : names) {
    nameOffsets.push_back(static_cast<uint32_t>(nameBlob.Position()));
    nameBlob.WriteBytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    nameBlob.Write<uint8_t>(0);
  }
  // Each list is its length followed by its indices, so the lists {4, 7} and {} become 2, 4, 7, 0,
  // which is 16 bytes.
  ByteWriter boneBlob;
  for (const auto& list : lists) {
    boneBlob.Write<int32_t>(static_cast<int32_t>(list.size()));
    for (int32_t index : list) boneBlob.Write<int32_t>(index);
  }

  out.Write<uint32_t>(static_cast<uint32_t>(names.size()));
  out.Write<uint32_t>(static_cast<uint32_t>(nameBlob.Position()));
  out.Write<uint32_t>(static_cast<uint32_t>(lists.size()));
  out.Write<uint32_t>(static_cast<uint32_t>(boneBlob.Position()));
  out.Write<uint32_t>(static_cast<uint32_t>(roots.size()));
  const uint64_t offsetTable = out.Position();
  // Room for the eight offsets. With the five counts before it this makes 84 bytes, the value of
  // kHierHeaderSize, so the first section has offset 84.
  out.WriteZeros(8 * 8);
  uint64_t section = 0;
  // Each call fills the next table slot with the current position relative to the payload. The
  // slot depends only on the order of the calls, so moving, adding or dropping a section changes
  // the meaning of the slots after it.
  auto begin = [&] { out.Patch<uint64_t>(offsetTable + 8 * section++, out.Position() - start); };
  begin();
  out.WriteBytes(nameBlob.Bytes());
  begin();
  for (uint32_t offset : nameOffsets) out.Write<uint32_t>(offset);
  begin();
  out.WriteBytes(boneBlob.Bytes());
  begin();
  for (int32_t p : parents) out.Write<int32_t>(p);
  begin();
  for (const auto& p : positions) {
    out.Write<float>(p.x);
    out.Write<float>(p.y);
    out.Write<float>(p.z);
  }
  begin();
  for (const auto& r : rotations) {
    out.Write<float>(r.x);
    out.Write<float>(r.y);
    out.Write<float>(r.z);
    out.Write<float>(r.w);
  }
  begin();
  for (const auto& s : scales) {
    out.Write<float>(s.x);
    out.Write<float>(s.y);
    out.Write<float>(s.z);
  }
  begin();
  for (int32_t r : roots) out.Write<int32_t>(r);
}

// A channel is stored only if it has exactly one value per vertex; a mesh with no vertices counts
// its empty channels as complete.
template <class Channel>
bool Complete(const Channel& channel, size_t vertexCount) {
  return channel.size() == vertexCount;
}

// The mask is the union over all meshes: a set bit means at least one mesh has the channel, not
// that each one does.
uint32_t ChannelMask(const std::vector<Ref<Mesh>>& meshes) {
  uint32_t mask = 0;
  for (const auto& mesh : meshes) {
    const auto v = static_cast<size_t>(mesh->vertexCount());
    if (Complete(mesh->normals(), v)) mask |= fmt::kNormals;
    if (Complete(mesh->tangents(), v)) mask |= fmt::kTangents;
    if (Complete(mesh->uv(), v)) mask |= fmt::kTexCoords;
    if (Complete(mesh->colors32(), v)) mask |= fmt::kColours;
    if (Complete(mesh->boneWeights(), v)) mask |= fmt::kBoneWeights;
  }
  return mask;
}

// Appends one mesh's sections and returns their offsets for WriteMeshChunk to patch in. Offset 0
// can stand for an absent section because the chunk's header and descriptor table come first, so
// no section starts there.
fmt::MeshDescriptor WriteMesh(ByteWriter& out, uint64_t start, const Mesh& mesh, uint32_t mask) {
  fmt::MeshDescriptor d;
  const auto v = static_cast<size_t>(mesh.vertexCount());
  d.vertexCount = static_cast<uint32_t>(v);
  auto here = [&] { return out.Position() - start; };
  d.positions = here();
  for (const auto& p : mesh.vertices()) {
    out.Write<float>(p.x);
    out.Write<float>(p.y);
    out.Write<float>(p.z);
  }
  // The mask covers the whole chunk, so each mesh is tested again for itself; one without the
  // channel keeps offset 0. The same holds for the channels below.
  if ((mask & fmt::kNormals) != 0 && Complete(mesh.normals(), v)) {
    d.normals = here();
    for (const auto& n : mesh.normals()) {
      out.Write<float>(n.x);
      out.Write<float>(n.y);
      out.Write<float>(n.z);
    }
  }
  if ((mask & fmt::kTangents) != 0 && Complete(mesh.tangents(), v)) {
    d.tangents = here();
    for (const auto& t : mesh.tangents()) {
      out.Write<float>(t.x);
      out.Write<float>(t.y);
      out.Write<float>(t.z);
      out.Write<float>(t.w);
    }
  }
  if ((mask & fmt::kTexCoords) != 0 && Complete(mesh.uv(), v)) {
    d.texCoords = here();
    for (const auto& t : mesh.uv()) {
      out.Write<float>(t.x);
      out.Write<float>(t.y);
    }
  }
  if ((mask & fmt::kColours) != 0 && Complete(mesh.colors32(), v)) {
    d.colours = here();
    for (const auto& c : mesh.colors32()) {
      out.Write<uint8_t>(c.r);
      out.Write<uint8_t>(c.g);
      out.Write<uint8_t>(c.b);
      out.Write<uint8_t>(c.a);
    }
  }
  // Indices and weights are two separate sections of four 16-bit values per vertex, 8 bytes each.
  // The bind pose count is set only here, so a mesh without complete weights stores no bind poses.
  if ((mask & fmt::kBoneWeights) != 0 && Complete(mesh.boneWeights(), v)) {
    d.boneIndices = here();
    for (const auto& w : mesh.boneWeights()) {
      for (int index : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}) out.Write<uint16_t>(static_cast<uint16_t>(index));
    }
    d.boneWeights = here();
    for (const auto& w : mesh.boneWeights()) {
      for (float weight : {w.weight0, w.weight1, w.weight2, w.weight3}) out.Write<uint16_t>(AvatarFileWriter::QuantizeWeight(weight));
    }
    d.bindPoseCount = static_cast<uint32_t>(mesh.bindposes().size());
  }
  // The sub-meshes' indices are joined into one list, and the table keeps each one's first index
  // and count: sub-meshes of 6 and 3 indices give (0, 6) and (6, 3).
  std::vector<int32_t> indices;
  std::vector<std::pair<uint32_t, uint32_t>> table;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& subMesh = mesh.GetIndices(s);
    table.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(subMesh.size()));
    indices.insert(indices.end(), subMesh.begin(), subMesh.end());
  }
  d.indexCount = static_cast<uint32_t>(indices.size());
  d.subMeshCount = static_cast<uint32_t>(table.size());
  // The index width is chosen per mesh: 16 bits unless it has 65536 or more vertices or an index
  // above 65535. It must be settled before the first index is written, as the whole section uses
  // one width.
  d.indexBits = 16;
  if (v >= 65536) d.indexBits = 32;
  for (int32_t index : indices) {
    if (index > 65535) d.indexBits = 32;
  }
  d.indices = here();
  for (int32_t index : indices) {
    if (d.indexBits == 32) {
      out.Write<uint32_t>(static_cast<uint32_t>(index));
    } else {
      out.Write<uint16_t>(static_cast<uint16_t>(index));
    }
  }
  d.subMeshTable = here();
  for (const auto& [first, count] : table) {
    out.Write<uint32_t>(first);
    out.Write<uint32_t>(count);
  }
  if (d.bindPoseCount > 0) {
    d.bindPoses = here();
    // Written row by row, 16 floats or 64 bytes per matrix.
    for (const Matrix4x4& m : mesh.bindposes()) {
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.Write<float>(m(r, c));
      }
    }
  }
  return d;
}

void WriteMeshChunk(ByteWriter& out, uint64_t start, const AvatarFileData& data) {
  // Stands in for an absent mesh list, so the chunk is still written, with a count of zero.
  static const std::vector<Ref<Mesh>> kNone;
  const std::vector<Ref<Mesh>>& meshes = data.meshes ? *data.meshes : kNone;
  // Checked up front because ChannelMask and WriteMesh dereference every mesh.
  for (const auto& mesh : meshes) {
    if (!mesh) throw ArgumentMissingError("avatar file: a mesh is missing");
  }
  const uint32_t mask = ChannelMask(meshes);
  // Mesh count, channel mask and two zero words make up the 16 bytes of kMeshHeaderSize.
  out.Write<uint32_t>(static_cast<uint32_t>(meshes.size()));
  out.Write<uint32_t>(mask);
  out.Write<uint32_t>(0);
  out.Write<uint32_t>(0);
  const uint64_t table = out.Position();
  // The descriptors are reserved as one block ahead of all sections and patched once every mesh
  // has been written.
  out.WriteZeros(fmt::kMeshDescriptorSize * meshes.size());
  std::vector<fmt::MeshDescriptor> descriptors;
  for (const auto& mesh : meshes) descriptors.push_back(WriteMesh(out, start, *mesh, mask));
  for (size_t i = 0; i < descriptors.size(); ++i) {
    const fmt::MeshDescriptor& d = descriptors[i];
    uint64_t at = table + fmt::kMeshDescriptorSize * i;
    // The patch order is the file layout, not the struct's memory layout: four u32, ten u64, the
    // bind pose count and a zero word, 16 + 80 + 8 = 104 bytes, which must stay equal to
    // kMeshDescriptorSize.
    for (uint32_t value : {d.vertexCount, d.indexCount, d.subMeshCount, d.indexBits}) {
      out.Patch<uint32_t>(at, value);
      at += 4;
    }
    for (uint64_t value : {d.positions, d.normals, d.tangents, d.texCoords, d.colours, d.boneIndices, d.boneWeights,
                           d.indices, d.subMeshTable, d.bindPoses}) {
      out.Patch<uint64_t>(at, value);
      at += 8;
    }
    out.Patch<uint32_t>(at, d.bindPoseCount);
    out.Patch<uint32_t>(at + 4, 0);
  }
}

}  // namespace

// For example, 0.5 scales to 32767.5 and is stored as 32768, and 1.0 is stored as 65535. nearbyint
// follows the current rounding mode, so halves go to even under the default one.
uint16_t AvatarFileWriter::QuantizeWeight(float weight) {
  const double scaled = std::nearbyint(static_cast<double>(weight * 65535.0f));
  // The test is negated because every comparison with NaN is false. Both limits are applied before
  // the cast, since converting an out-of-range floating value to an integer is undefined.
  if (!(scaled > 0.0)) return 0;  // negative and NaN
  if (scaled >= 65535.0) return 65535;
  return static_cast<uint16_t>(scaled);
}

std::vector<uint8_t> AvatarFileWriter::Encode(const AvatarFileData& data) {
  ByteWriter out;
  // Keeps the header's place, so that all positions taken below are already absolute file offsets.
  out.WriteZeros(fmt::kHeaderSize);
  std::vector<fmt::ChunkEntry> entries;
  entries.push_back(WriteChunk(out, fmt::kHierTag, [&](uint64_t start) { WriteHier(out, start, data); }));
  entries.push_back(WriteChunk(out, fmt::kMeshTag, [&](uint64_t start) { WriteMeshChunk(out, start, data); }));
  // Both chunks are padded, so the table starts at a multiple of 16 too.
  const uint64_t tableOffset = out.Position();
  // Each entry takes 32 bytes, kChunkEntrySize: tag, zero word, offset, and the padded size twice.
  for (const auto& e : entries) {
    out.Write<uint32_t>(e.tag);
    out.Write<uint32_t>(0);
    out.Write<uint64_t>(e.offset);
    out.Write<uint64_t>(e.size);
    out.Write<uint64_t>(e.size);
  }
  // The header is filled last because it needs the table's position: magic at 0, version at 4,
  // chunk count at 12, table offset at 16, and zeros at 8 and 24.
  for (size_t i = 0; i < fmt::kMagic.size(); ++i) out.Patch<uint8_t>(i, fmt::kMagic[i]);
  out.Patch<uint32_t>(4, fmt::kVersion);
  out.Patch<uint32_t>(8, 0);
  out.Patch<uint32_t>(12, static_cast<uint32_t>(entries.size()));
  out.Patch<uint64_t>(16, tableOffset);
  out.Patch<uint64_t>(24, 0);
  return out.Take();
}

void AvatarFileWriter::Write(const std::string& path, const AvatarFileData& data) {
  // Encoding finishes before the path is touched, so absent fields or meshes throw without any
  // file being written.
  const std::vector<uint8_t> bytes = Encode(data);
  BinaryFile::Write(path, bytes);
}

std::optional<AvatarFileData> AvatarFileWriter::ExtractFromRenderer(const Ref<RestPoseSolver>& rig) {
  try {
    if (!rig) throw ArgumentMissingError("avatar file: the rig component is missing");
    const auto& bones = rig->Bones();
    if (bones.empty()) throw InvalidDataError("avatar file: the rig has no bones");
    // Maps each bone's transform to its index in the rig, which is the node index in the file. A
    // transform listed twice would make that index ambiguous, so it is an error.
    std::unordered_map<const engine::Transform*, int32_t> nodeOf;
    for (size_t i = 0; i < bones.size(); ++i) {
      if (!bones[i]) throw ArgumentMissingError("avatar file: rig bone " + std::to_string(i) + " is missing");
      if (!nodeOf.emplace(bones[i].get(), static_cast<int32_t>(i)).second) {
        throw InvalidDataError("avatar file: bone '" + bones[i]->name() + "' is listed twice");
      }
    }
    AvatarFileData data;
    data.meshes.emplace();
    data.meshBoneLists.emplace();
    data.meshRootBones.emplace();
    for (const auto& renderer : rig->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
      std::vector<int32_t> list;
      bool usable = static_cast<bool>(renderer->sharedMesh());
      for (const auto& bone : renderer->bones()) {
        // A missing bone and one outside the rig both end up as end() and rule the renderer out;
        // leaving out just the slot would shift the ones after it.
        const auto it = bone ? nodeOf.find(bone.get()) : nodeOf.end();
        if (it == nodeOf.end()) {
          usable = false;
          break;
        }
        list.push_back(it->second);
      }
      if (!usable) {
        engine::Debug::Log("avatar file: renderer '" + renderer->name() +
                           "' is left out (no mesh, or a bone that is not one of the rig's)");
        // Skipped before anything is appended, so meshes, meshBoneLists and meshRootBones keep one
        // entry each per kept renderer.
        continue;
      }
      data.meshes->push_back(renderer->sharedMesh());
      data.meshBoneLists->push_back(std::move(list));
      // A root bone that is absent or not part of the rig does not exclude the renderer; it is
      // stored as -1, which BuildInto treats as none.
      const auto root = renderer->rootBone() ? nodeOf.find(renderer->rootBone().get()) : nodeOf.end();
      data.meshRootBones->push_back(root == nodeOf.end() ? -1 : root->second);
    }
    // These lists must follow the order of Bones(), as the bone indices collected above refer to
    // positions in them.
    data.nodeNames = rig->BoneNames();
    data.parentIndices = rig->ParentIndices();
    data.localPositions = rig->LocalPositions();
    data.localRotations = rig->LocalRotations();
    data.localScales = rig->LocalScales();
    return data;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return std::nullopt;
  }
}

}  // namespace appweave
