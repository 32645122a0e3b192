// `AvatarMeshBuilder`: reads an avatar file back into AvatarFileData, making one engine Mesh per
// stored mesh (32-bit indices when the file stores them so, triangle sub-meshes, bone weights
// renormalised to sum 1, bind poses, recalculated bounds).
//
// Every count, offset and length is checked against the bytes present (64-bit arithmetic) before
// anything is allocated for it: a wrong magic is an InvalidDataError, a read past the end an
// EndOfStreamError, an inconsistent value (a negative mesh count, index bits other than 16 and
// 32, a sub-mesh outside the index list or not made of whole triangles, an index outside the
// vertices, a name offset beyond the name blob, a negative bone list count) an InvalidDataError.
// Main thread (meshes are engine objects).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/avatar/AvatarFileData.h"

namespace appweave {

class AvatarMeshBuilder {
 public:
  AvatarMeshBuilder() = delete;

  // Reads the whole file (at most AvatarLiterals::kMaxAvatarFileBytes; a missing or unreadable
  // file is an IoError) and decodes it.
  static AvatarFileData ReadAvatarFile(const std::string& path);
  // Decodes a file's bytes. A chunk listed twice in the table counts once, the later entry; other
  // tags are ignored; a missing chunk leaves its fields absent.
  static AvatarFileData Decode(std::span<const uint8_t> bytes);
};

}  // namespace appweave
