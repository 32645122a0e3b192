// `AvatarFileWriter`: collects what an avatar file keeps from a prepared avatar (its rig
// component's captured bones and the active skinned meshes below it) and writes the avatar file.
//
// File layout (little-endian, IEEE-754 binary32 floats, UTF-8 names): see AvatarFileFormat.h and
// the README. Every payload and the chunk table start at a multiple of 16; a payload's size
// includes its padding. Main thread (meshes are engine objects).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/AvatarFileData.h"
#include "app/avatar/RestPoseSolver.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class AvatarFileWriter {
 public:
  AvatarFileWriter() = delete;

  // The rig's captured bones (names, parents, local transforms) and, for every active skinned
  // mesh renderer on the rig's object or below it (engine order), its shared mesh, its bone slots
  // as node indices and its root bone's node (-1 when it has none or it is no rig bone). A
  // renderer with a slot that is missing or not a rig bone, or without a mesh, is left out (an
  // information message names it). Any error (a missing rig, no bones, a missing or repeated bone
  // transform) is logged with Debug::LogException and gives none.
  static std::optional<AvatarFileData> ExtractFromRenderer(const engine::Ref<RestPoseSolver>& rig);

  // Writes the whole file at path (replacing it once complete). Absent node fields or an absent
  // mesh throw ArgumentMissingError; file system failures throw IoError. Absent meshes count as
  // none.
  static void Write(const std::string& path, const AvatarFileData& data);
  // The file's bytes (Write without the file).
  static std::vector<uint8_t> Encode(const AvatarFileData& data);

  // A weight as stored: round(w × 65535) to the nearest integer, halves to even, clamped to
  // [0, 65535]; NaN stores 0.
  static uint16_t QuantizeWeight(float weight);
};

}  // namespace appweave
