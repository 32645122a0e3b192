#pragma once
// The render graph: the passes of one camera's frame, recorded, then run in the order they were
// recorded. Between BeginRecording and EndRecordingAndExecute (the pipeline calls both) passes are
// added with AddRasterRenderPass (or AddBlitPass); textures are imported (ImportTexture: a
// handle on a texture that outlives the frame) or made for the frame (CreateTexture: taken from
// the temporary render-texture pool when a pass first uses it, cleared then when its description
// asks, and returned to the pool at the end of the frame); renderer lists are made from
// parameters (CreateRendererList).
//
// Running: a pass the graph may cull (AllowPassCulling, on by default) that may not set global
// state, sets no globals after it, and writes no texture that is imported or read by a later pass
// that runs, is skipped; each other pass, in recording order: its colour attachment (with its depth attachment's depth buffer, test
// only when the depth access has no Write; no depth at all without a depth attachment) becomes the
// device's target, the viewport the whole attachment, then its render function runs, then its
// after-pass globals are set. An exception from a render function is logged and the next pass
// runs. A renderer list draws, with its camera's matrices and lighting, the renderers the camera's
// culling mask and the list's filter take, sorted by its criteria, each material pass whose name
// is one of its tags (in tag order), or once with its override material's pass when one of its
// own passes matches.
//
// One graph records or runs at a time (BeginRecording during another's frame throws
// InvalidOperationException), and texture handles work only during their frame. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/RendererDrawList.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/RasterRenderGraphBuilder.h"
#include "platform/engine/render/pipeline/RendererList.h"
#include "platform/engine/render/pipeline/TextureDesc.h"
#include "platform/engine/render/pipeline/TextureHandle.h"

namespace engine {

class RenderGraph {
 public:
  explicit RenderGraph(std::string name = "RenderGraph");
  ~RenderGraph();
  RenderGraph(const RenderGraph&) = delete;
  RenderGraph& operator=(const RenderGraph&) = delete;

  const std::string& name() const { return name_; }

  // --- Recording ---
  // A missing handle, or one on nothing, throws ArgumentException.
  TextureHandle ImportTexture(const std::shared_ptr<RTHandle>& texture);
  // Sizes 1..16,384 (otherwise ArgumentException).
  TextureHandle CreateTexture(const TextureDesc& desc);
  // The description of a texture of this frame (an imported one: its size, filter and wrap).
  TextureDesc GetTextureDesc(TextureHandle texture) const;
  RendererListHandle CreateRendererList(const RendererListParams& params);

  // Adds a raster pass; passData points at its data, value-initialised, owned by the graph for the
  // frame (pass records and their data are reused by later frames, so a warm frame allocates
  // nothing here).
  template <class PassData>
  RasterRenderGraphBuilder<PassData> AddRasterRenderPass(std::string_view passName, PassData*& passData) {
    CheckRecording("AddRasterRenderPass");
    using Typed = internal::TypedRenderGraphPass<PassData>;
    Typed* pass = nullptr;
    for (size_t i = 0; i < freePasses_.size(); ++i) {
      pass = dynamic_cast<Typed*>(freePasses_[i].get());
      if (pass == nullptr) continue;
      passes_.push_back(std::move(freePasses_[i]));
      freePasses_.erase(freePasses_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    if (pass == nullptr) {
      auto made = std::make_unique<Typed>();
      pass = made.get();
      passes_.push_back(std::move(made));
    }
    pass->name.assign(passName.data(), passName.size());
    passData = &pass->data;
    return RasterRenderGraphBuilder<PassData>(*this, *pass);
  }

  // A pass copying source into the whole of destination, uv = position × scale + offset,
  // bilinear. The same texture as both throws ArgumentException.
  void AddBlitPass(TextureHandle source, TextureHandle destination, Vector2 scale, Vector2 offset,
                   std::string_view passName = "Blit Pass");

  // --- The pipeline's side ---
  void BeginRecording();
  void EndRecordingAndExecute();

  // The graph recording or running now, or null.
  static RenderGraph* current();

 private:
  friend class TextureHandle;
  friend class RendererListHandle;
  friend class RasterRenderGraphBuilderBase;
  friend class RasterCommandBuffer;

  enum class Phase { Idle, Recording, Executing };
  struct TextureResource {
    std::shared_ptr<RTHandle> handle;  // imported, or `own` once a pass first used the texture
    std::shared_ptr<RTHandle> own;     // the slot's handle on a pooled texture, kept for reuse
    bool imported = false;
    TextureDesc desc;
  };

  void CheckRecording(const char* call) const;
  // The next texture slot of the frame (reused from earlier frames when there is one).
  TextureResource& NextTexture();
  // Throws ArgumentException unless texture is of this frame and can be drawn into.
  void CheckAttachment(TextureHandle texture, const char* call) const;
  bool IsValid(TextureHandle texture) const;
  bool IsValid(RendererListHandle list) const;
  const RTHandle& Resolve(TextureHandle texture) const;
  void Materialize(TextureHandle texture);
  void Cull();
  void Execute(int index);
  void DrawRendererList(int pass, RendererListHandle list);

  std::string name_;
  Phase phase_ = Phase::Idle;
  uint64_t frame_ = 0;
  std::vector<std::unique_ptr<internal::RenderGraphPass>> passes_;
  std::vector<std::unique_ptr<internal::RenderGraphPass>> freePasses_;
  // Slots [0, count) are this frame's; the rest wait for reuse.
  std::vector<TextureResource> textures_;
  size_t textureCount_ = 0;
  std::vector<RendererListParams> lists_;
  size_t listCount_ = 0;
  std::vector<Ref<RenderTexture>> pooled_;  // the frame's textures to give back
  std::vector<char> needed_;
  internal::RendererDrawList drawList_;
};

}  // namespace engine
