/*
 * Recording and effect are apart in time: the name is logged and the pixels change when the graph
 * executes the pass, so log must live until then.
 */
#include "tests/platform/engine/render/pipeline/PipelineTestSupport.h"

namespace engine::test_support {

void AddClearPass(RenderGraph& graph, ContextContainer& frameData, const std::string& name, Color color, Rect viewport,
                  std::vector<std::string>* log) {
  struct ClearData {
    std::string name;
    Color color;
    Rect viewport;
    std::vector<std::string>* log = nullptr;
  };
  ClearData* data = nullptr;
  auto builder = graph.AddRasterRenderPass<ClearData>(name, data);
  *data = {name, color, viewport, log};
  // ReadWrite keeps what the texture already holds, which matters because the clear leaves pixels
  // outside the viewport alone.
  builder.SetRenderAttachment(frameData.Get<UniversalResourceData>().activeColorTexture, 0, AccessFlags::ReadWrite);
  builder.SetRenderFunc([](ClearData& d, RasterGraphContext& context) {
    if (d.log != nullptr) d.log->push_back(d.name);
    context.cmd.SetViewport(d.viewport);
    context.cmd.ClearRenderTarget(false, true, d.color);
  });
}

}  // namespace engine::test_support
