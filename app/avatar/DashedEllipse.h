// `DashedEllipse`: a dashed ellipse in the object's local XZ plane, drawn with a pool of line
// renderers on child objects (one per dash; created on demand, reused, never destroyed; those a
// rebuild does not need are inactive with no points). Settings mark it dirty and the next frame
// rebuilds; width changes act at once. The highlight only chooses which property block the
// renderers use (the shader colour), the vertex colours stay the base colour. The avatar preview
// stage puts one at each avatar's hips. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MaterialPropertyBlock.h"

namespace appweave {

class DashedEllipse : public engine::MonoBehaviour {
 public:
  DashedEllipse() = default;
  DashedEllipse(const DashedEllipse&) = delete;
  ~DashedEllipse() override = default;

  float radiusX = 2.0f;  // local units
  float radiusZ = 1.0f;
  int32_t segments = 128;
  float dashLength = 0.2f;  // along the polyline
  float gapLength = 0.12f;
  float width = 0.03f;
  engine::Ref<engine::Material> lineMaterial;
  engine::Color highlightColour{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color baseColour{1.0f, 1.0f, 1.0f, 1.0f};
  bool useWorldSpace = true;
  int32_t capVertices = 4;

  void SetRadii(float x, float z);         // each at least 0.0001
  void SetDash(float dash, float gap);     // dash at least 0.0001, gap at least 0
  void SetWidth(float value);              // at least 0.0001, applied to the pool at once
  void SetHighlighted(bool value);
  void Clear();                            // every renderer hidden, none in use
  // (cos(angle) × radiusX, 0, sin(angle) × radiusZ), in world space when useWorldSpace.
  engine::Vector3 PointAt(float angleRadians) const;
  // The dashes: from angle 0 with a dash, over segments straight pieces (the last point is the
  // first again); a dash that crosses piece boundaries is one polyline; the pattern is not made
  // to close evenly.
  void Rebuild();

  const std::vector<engine::Ref<engine::LineRenderer>>& pool() const { return pool_; }
  int32_t usedCount() const { return usedCount_; }
  bool highlighted() const { return highlighted_; }
  bool dirty() const { return dirty_; }
  const engine::MaterialPropertyBlock& highlightBlock() const { return highlightBlock_; }
  const engine::MaterialPropertyBlock& baseBlock() const { return baseBlock_; }

  void Awake() override;
  void Update() override;

 private:
  void HideAll();
  engine::Ref<engine::LineRenderer> Acquire();
  engine::Ref<engine::LineRenderer> CreateRenderer();
  void ApplyStyle(engine::LineRenderer& renderer) const;

  std::vector<engine::Ref<engine::LineRenderer>> pool_;
  int32_t usedCount_ = 0;
  engine::MaterialPropertyBlock highlightBlock_;
  engine::MaterialPropertyBlock baseBlock_;
  bool highlighted_ = false;
  bool dirty_ = false;
};

}  // namespace appweave
