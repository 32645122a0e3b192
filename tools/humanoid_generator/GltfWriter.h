// Writes a model scene as glTF with tinygltf: text (.gltf, buffers embedded as data URIs) or
// binary (.glb). The engine's frame is mirrored into the file's (x for glTF and VRM 1.0, z for
// VRM 0.x), triangles reverse their winding, v runs down the picture. Each sub-mesh becomes a
// primitive with its own vertices; each skinned mesh gets a skin. Node component kinds and a
// mesh's readable flag go into the extras the engine's glTF reader takes them from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/render/Handedness.h"
#include "platform/engine/render/ModelScene.h"

namespace appweave::synth {

struct GltfWriteOptions {
  bool binary = true;
  engine::Handedness::MirrorAxis mirror = engine::Handedness::MirrorAxis::X;
  std::string sceneName;      // the glTF scene's name (an asset bundle's asset name)
  std::string extensionsJson;  // the top-level "extensions" object, as JSON text ("" for none)
  std::vector<std::string> extensionsUsed;
};

// Throws std::runtime_error when tinygltf cannot write the model.
std::vector<uint8_t> WriteGltf(const engine::ModelScene& scene, const GltfWriteOptions& options);

}  // namespace appweave::synth
