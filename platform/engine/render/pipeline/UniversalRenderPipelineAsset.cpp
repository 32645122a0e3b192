/*
 * Makes a pipeline that holds a Ref to this asset and reads the default renderer index through it
 * at each lookup.
 */
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"

#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"

namespace engine {

std::shared_ptr<UniversalRenderPipeline> UniversalRenderPipelineAsset::CreatePipeline() {
  return std::make_shared<UniversalRenderPipeline>(SelfAs<UniversalRenderPipelineAsset>());
}

}  // namespace engine
