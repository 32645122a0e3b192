#pragma once
// How a renderer list draws: the shader pass tags it draws (a material's pass is drawn when its
// name is one of the tags; passes are drawn in the order of the tags), the order of the renderers,
// and an override material that replaces every renderer's material. Plain value types.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"

namespace engine {

class Camera;

// The name a shader pass is drawn by (here: the pass's name).
struct ShaderTagId {
  ShaderTagId() = default;
  explicit ShaderTagId(std::string tagName) : name(std::move(tagName)) {}
  friend bool operator==(const ShaderTagId&, const ShaderTagId&) = default;
  // The empty tag: matches no pass.
  bool isNone() const { return name.empty(); }

  std::string name;
};

// Bits of the order renderers are drawn in (the engine's values).
enum class SortingCriteria : int32_t {
  None = 0,
  SortingLayer = 1,
  RenderQueue = 2,
  BackToFront = 4,
  QuantizedFrontToBack = 8,
  OptimizeStateChanges = 16,
  CanvasOrder = 32,
  RendererPriority = 64,
  CommonOpaque = 59,       // sorting layer, queue, front to back, state changes, canvas order
  CommonTransparent = 23,  // sorting layer, queue, back to front, state changes
};

constexpr bool HasFlag(SortingCriteria criteria, SortingCriteria flag) {
  return (static_cast<int32_t>(criteria) & static_cast<int32_t>(flag)) != 0;
}

// Renderers go by queue when RenderQueue is set, then by distance from the camera's position
// (BackToFront far first, else QuantizedFrontToBack near first), then in the order the scene holds
// them; the other bits change nothing here.
struct SortingSettings {
  SortingSettings() = default;
  explicit SortingSettings(Camera* sortCamera) : camera(sortCamera) {}

  Camera* camera = nullptr;
  SortingCriteria criteria = SortingCriteria::None;
};

struct DrawingSettings {
  static constexpr int maxShaderPasses = 16;

  DrawingSettings() = default;
  DrawingSettings(ShaderTagId tag, SortingSettings sorting) : sortingSettings(sorting) { passNames_[0] = std::move(tag); }

  // Sets the tag at index (0..maxShaderPasses-1, otherwise ArgumentException).
  void SetShaderPassName(int index, ShaderTagId tag);
  const ShaderTagId& GetShaderPassName(int index) const;

  SortingSettings sortingSettings;
  // Drawn with this material's pass overrideMaterialPassIndex in place of each renderer's
  // material, once per renderer sub-mesh whose own material has a pass of the tags.
  Ref<Material> overrideMaterial;
  int overrideMaterialPassIndex = 0;
  // Kept for callers; the CPU renderer draws every renderer on its own.
  bool enableDynamicBatching = false;
  bool enableInstancing = true;
  int mainLightIndex = -1;

 private:
  std::array<ShaderTagId, maxShaderPasses> passNames_;
};

}  // namespace engine
