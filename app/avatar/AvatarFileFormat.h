// The layout constants and fixed-size records of the avatar file ("TQAV"): a 32-byte header, the
// "HIER" and "MESH" chunk payloads (each padded to 16 bytes) and a table of 32-byte chunk entries
// at the end. The writer (AvatarFileWriter) and the reader (AvatarMeshBuilder) share them; the
// README's "Avatar files and import" section describes the whole layout.
#pragma once

#include <array>
#include <cstdint>

namespace appweave::AvatarFileFormat {

inline constexpr std::array<uint8_t, 4> kMagic = {'T', 'Q', 'A', 'V'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint64_t kHeaderSize = 32;
inline constexpr uint64_t kChunkEntrySize = 32;
inline constexpr uint64_t kAlignment = 16;
// Tags as little-endian u32 of their four letters in file order.
inline constexpr uint32_t kHierTag = 0x52454948;  // "HIER"
inline constexpr uint32_t kMeshTag = 0x4853454D;  // "MESH"
inline constexpr uint64_t kHierHeaderSize = 84;   // five u32 and eight u64 section offsets
inline constexpr uint64_t kMeshHeaderSize = 16;
inline constexpr uint64_t kMeshDescriptorSize = 104;

// channelMask bits.
inline constexpr uint32_t kNormals = 0x1;
inline constexpr uint32_t kTangents = 0x2;
inline constexpr uint32_t kTexCoords = 0x4;
inline constexpr uint32_t kColours = 0x8;
inline constexpr uint32_t kBoneWeights = 0x10;

struct ChunkEntry {
  uint32_t tag = 0;
  uint64_t offset = 0;  // absolute
  uint64_t size = 0;    // including the padding
};

// One mesh's counts and the offsets (relative to the MESH payload, 0 = absent) of its sections.
struct MeshDescriptor {
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  uint32_t subMeshCount = 0;
  uint32_t indexBits = 16;
  uint64_t positions = 0;
  uint64_t normals = 0;
  uint64_t tangents = 0;
  uint64_t texCoords = 0;
  uint64_t colours = 0;
  uint64_t boneIndices = 0;
  uint64_t boneWeights = 0;
  uint64_t indices = 0;
  uint64_t subMeshTable = 0;
  uint64_t bindPoses = 0;
  uint32_t bindPoseCount = 0;
};

}  // namespace appweave::AvatarFileFormat
