#pragma once
// Writes an FbxScene (FbxExportScene.h) as a binary FBX 7.4 file, in the shape of an FBX
// library's exporter: Initialize with the destination, Export the scene, read the status text
// on failure. What is written: the header extension, the global settings (axes y up, z front,
// x right; UnitScaleFactor in centimetres per unit; TimeMode and the stack's span), one Model
// ("Root" for skeleton type eRoot, else "LimbNode") with a Skeleton node attribute per scene
// node below the root, the animation stacks and layers, one curve node per animated property
// ("T", "R", "S") with its X/Y/Z curves (keys in FBX ticks, float values), and the object-object
// and object-property connections.
//
// The file is written to a temporary sibling and renamed over the destination only when it is
// complete: a failed export leaves no partial file under the destination's name. One thread.

#include <memory>
#include <string>
#include <string_view>

#include "platform/fbx/FbxExportScene.h"

namespace engine::fbxout {

class FbxStatus {
 public:
  const char* GetErrorString() const { return text_.c_str(); }
  void SetError(std::string text) { text_ = std::move(text); }
  void Clear() { text_.clear(); }
  bool Error() const { return !text_.empty(); }

 private:
  std::string text_;
};

class FbxExporter {
 public:
  explicit FbxExporter(std::string name) : name_(std::move(name)) {}
  static std::unique_ptr<FbxExporter> Create(FbxManager& manager, std::string_view name);

  // True when path can be written: not empty, not a folder, in an existing folder. fileFormat -1
  // (the binary FBX writer) is the only format; settings are accepted and unused.
  bool Initialize(const std::string& path, int fileFormat = -1, FbxIOSettings* settings = nullptr);
  // Writes scene to the initialised path; false with the reason in GetStatus() on failure.
  bool Export(const FbxScene& scene);
  const FbxStatus& GetStatus() const { return status_; }

 private:
  std::string name_;
  std::string path_;
  FbxStatus status_;
};

}  // namespace engine::fbxout
