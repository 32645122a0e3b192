#pragma once
// Which renderers a renderer list takes: material queue within a range, game-object layer in a
// layer mask, rendering layer in a rendering-layer mask. Plain value types.

#include <cstdint>

namespace engine {

struct RenderQueueRange {
  RenderQueueRange() = default;
  RenderQueueRange(int lower, int upper) : lowerBound(lower), upperBound(upper) {}

  static RenderQueueRange all() { return {0, 5000}; }
  static RenderQueueRange opaque() { return {0, 2500}; }
  static RenderQueueRange transparent() { return {2501, 5000}; }

  int lowerBound = 0;  // both bounds included
  int upperBound = 5000;
};

struct FilteringSettings {
  FilteringSettings() = default;
  explicit FilteringSettings(RenderQueueRange range, int32_t layers = -1, uint32_t renderingLayers = 0xFFFFFFFFu,
                             int excludeMotionVectors = 0)
      : renderQueueRange(range),
        layerMask(layers),
        renderingLayerMask(renderingLayers),
        excludeMotionVectorObjects(excludeMotionVectors) {}

  // Every queue, layer and rendering layer.
  static FilteringSettings defaultValue() { return FilteringSettings(RenderQueueRange::all()); }

  RenderQueueRange renderQueueRange;
  int32_t layerMask = -1;
  uint32_t renderingLayerMask = 0xFFFFFFFFu;
  // Kept for callers; there are no motion vectors here.
  int excludeMotionVectorObjects = 0;
};

}  // namespace engine
