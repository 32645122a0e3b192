#pragma once
// Helpers of render passes: drawing settings made from the frame data, and a handle made anew
// only when what it holds no longer fits. Main thread only.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/render/pipeline/DrawingSettings.h"
#include "platform/engine/render/pipeline/FrameData.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/RenderTextureDescriptor.h"

namespace engine {

class RenderingUtils {
 public:
  RenderingUtils() = delete;

  // The tags in order (at most DrawingSettings::maxShaderPasses; more throw ArgumentException),
  // sorted by criteria from the camera, with the main light and dynamic batching of the frame.
  static DrawingSettings CreateDrawingSettings(const std::vector<ShaderTagId>& shaderTagIds,
                                               const UniversalRenderingData& renderingData,
                                               const UniversalCameraData& cameraData,
                                               const UniversalLightData& lightData, SortingCriteria sortingCriteria);
  static DrawingSettings CreateDrawingSettings(const ShaderTagId& shaderTagId, const UniversalRenderingData& renderingData,
                                               const UniversalCameraData& cameraData,
                                               const UniversalLightData& lightData, SortingCriteria sortingCriteria);

  // Makes handle hold a new render texture (RTHandles::Alloc of descriptor, filter, wrap, name) when
  // it is null or released, or when its texture differs in size, colour format, depth bits,
  // filter, wrap or name; the old one is released first. True when it made a new one.
  static bool ReAllocateHandleIfNeeded(std::shared_ptr<RTHandle>& handle, const RenderTextureDescriptor& descriptor,
                                       FilterMode filterMode = FilterMode::Point,
                                       TextureWrapMode wrapMode = TextureWrapMode::Repeat, std::string_view name = "");
};

}  // namespace engine
