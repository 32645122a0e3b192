#pragma once
// Reads any model file assimp reads (FBX, glTF, GLB, OBJ and the rest of its formats; each file by
// the importer of its extension, never by content sniffing) into a
// ModelScene: triangles only, at most four bone weights per vertex (normalised), tangents, one
// bind pose per bone slot, the file's materials and transform animations, all in the engine's
// left-handed frame (Handedness.h) and in metres (an FBX file's UnitScaleFactor, centimetres per
// unit, is applied; other formats are taken as metres).
//
// The meshes a node draws become one model mesh with a sub-mesh per file mesh. The file's root
// node becomes the model's root when its transform is the identity and it draws nothing;
// otherwise it is kept as a node. Pivot nodes that some FBX files hold are folded into their
// nodes.
//
// Runs on any thread and touches no engine object. Every failure (unreadable or oversized file,
// a file assimp rejects, a scene whose indices do not add up) throws ArgumentException with a
// clear message.

#include <cstdint>
#include <string>

#include "platform/engine/render/ModelScene.h"

namespace engine {

class ModelFileReader {
 public:
  ModelFileReader() = delete;

  // Larger files are refused before assimp sees them.
  static constexpr uint64_t kMaxBytes = 1024ull * 1024 * 1024;

  // name: the model's root name (callers pass the file name without extension).
  static ModelScene Read(const std::string& path, const std::string& name);
};

}  // namespace engine
