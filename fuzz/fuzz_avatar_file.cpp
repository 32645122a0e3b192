// Entry point for the avatar file reader (AvatarMeshBuilder::Decode, TQAV). Any input either
// decodes or raises one of the documented errors; a decoded file's meshes never hold more vertices
// or indices than the input has bytes for, and writing the decoded content and reading it again
// gives the same nodes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/avatar/AvatarFileWriter.h"
#include "app/avatar/AvatarMeshBuilder.h"
#include "app/foundation/Errors.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::AvatarFileData decoded;
  try {
    decoded = appweave::AvatarMeshBuilder::Decode({data, size});
  } catch (const appweave::AppError&) {
    return 0;
  }
  if (decoded.meshes) {
    for (const auto& mesh : *decoded.meshes) {
      Require(static_cast<std::size_t>(mesh->vertexCount()) * 12 <= size, "more vertices than the input holds");
      Require(mesh->triangles().size() * 2 <= size, "more indices than the input holds");
    }
  }
  // Re-encoding needs every node field; a file with both chunks has them.
  const bool complete = decoded.nodeNames && decoded.meshBoneLists && decoded.meshRootBones;
  if (complete) {
    const auto again = appweave::AvatarMeshBuilder::Decode(appweave::AvatarFileWriter::Encode(decoded));
    Require(again.nodeNames == decoded.nodeNames, "re-read node names differ");
    Require(again.parentIndices == decoded.parentIndices, "re-read parents differ");
  }
  return 0;
}
