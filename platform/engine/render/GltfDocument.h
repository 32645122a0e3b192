#pragma once
// A binary glTF (GLB) read with tinygltf and turned into ModelScene form, one scene at a time.
// Only the data-only form is read: buffers come from the file's own binary chunk or data URIs,
// never from other files, and pictures are not decoded. The asset bundle (whose scenes are its
// assets) and the VRM reader build on it.
//
// Every accessor, buffer view and index is checked against the bytes present in 64-bit
// arithmetic before anything is copied, node trees must be trees, and scenes convert into the
// engine's frame (Handedness.h). Faults raise ArgumentException with a clear message. Any
// thread; one document is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/render/Handedness.h"
#include "platform/engine/render/ModelScene.h"

namespace engine {

class GltfDocument {
 public:
  // Larger inputs are refused before parsing.
  static constexpr uint64_t kMaxBytes = 512ull * 1024 * 1024;

  // Parses bytes as GLB; throws ArgumentException for anything that is not a readable GLB.
  static GltfDocument Parse(std::span<const uint8_t> bytes);
  // Reads a whole file (at most kMaxBytes) and parses it; a file that cannot be read throws
  // ArgumentException too.
  static GltfDocument ParseFile(const std::string& path);
  // A whole file's bytes; a file larger than kMaxBytes or unreadable throws ArgumentException.
  static std::vector<uint8_t> ReadFileBytes(const std::string& path);

  GltfDocument(GltfDocument&&) noexcept;
  GltfDocument& operator=(GltfDocument&&) noexcept;
  ~GltfDocument();

  int SceneCount() const;
  std::string SceneName(int scene) const;
  // The file's default scene, 0 when it names none (and the document has scenes).
  int DefaultScene() const;
  int NodeCount() const;
  // The JSON text of the document's top-level "extensions" object ("" when absent).
  const std::string& ExtensionsJson() const;

  // The nodes below the scene's roots (pre-order) with their meshes, skins, materials and the
  // animations of those nodes, in the engine's frame (mirror: the axis by which the file's frame
  // differs, x for glTF). nodeOfGltfNode, when given, receives per glTF node its index in the
  // result, -1 for nodes outside the scene. The scene is validated.
  ModelScene ReadScene(int scene, const std::string& name, std::vector<int32_t>* nodeOfGltfNode = nullptr,
                       Handedness::MirrorAxis mirror = Handedness::MirrorAxis::X) const;

 private:
  struct Impl;
  explicit GltfDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
