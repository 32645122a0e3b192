/*
 * Turns a frame's camera, light and rendering data into the settings a renderer list draws with,
 * and keeps a caller's render-texture handle matched to a descriptor. The single-tag overload goes
 * through the list version, so both fill the settings alike. No state is held here: settings
 * return by value and the handle stays with the caller.
 */
#include "platform/engine/render/pipeline/RenderingUtils.h"

#include "platform/engine/render/pipeline/RTHandles.h"

namespace engine {

DrawingSettings RenderingUtils::CreateDrawingSettings(const std::vector<ShaderTagId>& shaderTagIds,
                                                      const UniversalRenderingData& renderingData,
                                                      const UniversalCameraData& cameraData,
                                                      const UniversalLightData& lightData, SortingCriteria sortingCriteria) {
  SortingSettings sorting(cameraData.camera);
  sorting.criteria = sortingCriteria;
  DrawingSettings settings;
  settings.sortingSettings = sorting;
  // The vector index becomes the pass slot, so tags {A, B} fill slots 0 and 1 in that order.
  for (size_t i = 0; i < shaderTagIds.size(); ++i) settings.SetShaderPassName(static_cast<int>(i), shaderTagIds[i]);
  settings.mainLightIndex = lightData.mainLightIndex;
  settings.enableDynamicBatching = renderingData.supportsDynamicBatching;
  return settings;
}

DrawingSettings RenderingUtils::CreateDrawingSettings(const ShaderTagId& shaderTagId,
                                                      const UniversalRenderingData& renderingData,
                                                      const UniversalCameraData& cameraData,
                                                      const UniversalLightData& lightData, SortingCriteria sortingCriteria) {
  return CreateDrawingSettings(std::vector<ShaderTagId>{shaderTagId}, renderingData, cameraData, lightData, sortingCriteria);
}

bool RenderingUtils::ReAllocateHandleIfNeeded(std::shared_ptr<RTHandle>& handle, const RenderTextureDescriptor& descriptor,
                                              FilterMode filterMode, TextureWrapMode wrapMode, std::string_view name) {
  if (handle && handle->rt()) {
    const RenderTexture& rt = *handle->rt();
    // Sizes must match exactly: a 1280 by 720 texture is replaced when 1280 by 721 is asked for.
    if (rt.width() == descriptor.width && rt.height() == descriptor.height && rt.format() == descriptor.colorFormat &&
        rt.depth() == descriptor.depthBufferBits && rt.filterMode() == filterMode && rt.wrapMode() == wrapMode &&
        handle->name() == name) {
      return false;
    }
  }
  // Only the caller's pointer is reassigned below; other copies of the shared_ptr keep the old,
  // released handle and must be fetched again.
  if (handle) handle->Release();
  handle = RTHandles::Alloc(descriptor, filterMode, wrapMode, std::string(name));
  return true;
}

}  // namespace engine
