// The outline feature: in every camera its renderer draws, the opaque renderers of ObjectLayers
// get a ring of Settings.OverlayColor just outside their silhouette. Its pass draws them with an
// override material into a mask texture (against the camera's depth, so hidden parts give no
// ring), composites the camera colour with the mask into a second texture and copies that back.
// Two composite modes (Settings.UseAlternateComposite):
// - B (the default): the ring is AlternateValue texels wide (texel size 1 / the camera's width and
//   height), mask cleared to opaque black;
// - A: mask in MaskFormat, MaskFilter, cleared to MaskClearColor, drawn with shader pass
//   MaskPassIndex; CompositeValue1 is the ring's opacity, CompositeValue2 its width in mask
//   texels, CompositeValue3 the percentage of the colour's alpha used, CompositeValue4 the tint
//   laid over the covered pixels themselves, CompositeValue5 the mask value above which a texel
//   counts as covered, CompositeValue6 the widest ring allowed (texels).
// Shaders are found by name when the pass is made; a mode whose materials are missing draws
// nothing, as does a camera drawing straight into its target. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "app/viewport/render/OverlayOutlineShaders.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/pipeline/DrawingSettings.h"
#include "platform/engine/render/pipeline/FilteringSettings.h"
#include "platform/engine/render/pipeline/ScriptableRenderPass.h"
#include "platform/engine/render/pipeline/ScriptableRendererFeature.h"

namespace appweave {

struct OverlaySettings {
  engine::Color OverlayColor{0.0f, 0.0f, 0.0f, 1.0f};
  float CompositeValue1 = 1.0f;
  bool UseAlternateComposite = true;
  float AlternateValue = 2.0f;
  float CompositeValue2 = 1.5f;
  float CompositeValue3 = 100.0f;
  float CompositeValue4 = 0.4f;
  float CompositeValue5 = 0.2f;
  float CompositeValue6 = 25.0f;
  engine::RenderTextureFormat MaskFormat = engine::RenderTextureFormat::Default;
  engine::FilterMode MaskFilter = engine::FilterMode::Point;
  engine::Color MaskClearColor{0.0f, 0.0f, 0.0f, 0.0f};
  int MaskPassIndex = 0;
  bool EnableDynamicBatching = false;
  bool EnableInstancing = false;
};

class OverlayRenderPass final : public engine::ScriptableRenderPass {
 public:
  static constexpr engine::Vector4 kScaleBias{1.0f, 1.0f, 0.0f, 0.0f};

  OverlayRenderPass(engine::RenderPassEvent event, int layers, std::shared_ptr<OverlaySettings> settings);
  ~OverlayRenderPass() override;

  engine::Ref<engine::Material> CompositeMaterialA;
  engine::Ref<engine::Material> CompositeMaterialB;
  engine::Ref<engine::Material> MaskMaterialB;
  engine::Ref<engine::Material> MaskMaterialA;

  const std::shared_ptr<OverlaySettings>& Settings() const { return settings_; }
  const engine::FilteringSettings& Filtering() const { return filtering_; }
  const std::vector<engine::ShaderTagId>& ShaderTags() const { return shaderTags_; }

  void UpdateCompositeMaterialA();
  void RecordRenderGraph(engine::RenderGraph& renderGraph, engine::ContextContainer& frameData) override;
  // The pass draws the camera's own renderers into textures of the frame and composites them:
  // it depends on the scene, the camera and its settings (stamped here) only.
  bool InputStamp(std::uint64_t& stamp) const override;
  // Destroys the four materials.
  void Dispose();

  // Composite B over a mask the camera's size writes its pixels directly (the colour copied, the
  // ring's texels blended) instead of drawing a quad through its shader: the same bytes, much
  // faster. False draws through the shader always.
  bool DirectComposite = true;

  // Shader property ids: the two masks' global textures, composite B's texel size and width.
  static int MaskTextureIdA();
  static int MaskTextureIdB();
  static int TexelSizeId();
  static int AlternateValueId();
  static int RingTextureIdB();

 private:
  // Composite B's ring for this frame's mask, into ring_ (remade when the mask's size changes),
  // bound to the composite material; returns the box holding the ring.
  OverlayOutlineShaders::TexelBox BuildRing(const engine::Texture& mask, float width, engine::Vector4 texel);
  // Composite B of colour into the device's render target through CompositeRing, when colour,
  // mask, ring and target are one size and the target is drawn whole; false when it is not so.
  bool CompositeDirectly(const engine::Texture& colour, const engine::Texture& mask, const OverlayOutlineShaders::TexelBox& box);

  void Record(engine::RenderGraph& renderGraph, engine::ContextContainer& frameData, bool alternate);

  std::shared_ptr<OverlaySettings> settings_;
  engine::FilteringSettings filtering_;
  std::vector<engine::ShaderTagId> shaderTags_;
  engine::Ref<engine::RenderTexture> ring_;
  OverlayOutlineShaders::RingScratch ringScratch_;
};

class OverlayRendererFeature final : public engine::ScriptableRendererFeature {
 public:
  using engine::ScriptableRendererFeature::Dispose;

  engine::RenderPassEvent PassEvent = engine::RenderPassEvent::BeforeRenderingSkybox;
  int ObjectLayers = 0;
  std::shared_ptr<OverlaySettings> Settings = std::make_shared<OverlaySettings>();

  // Null before Create.
  const std::shared_ptr<OverlayRenderPass>& Pass() const { return pass_; }

  // Raises PassEvent to BeforeRenderingPrePasses when it is earlier, then makes a new pass.
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

 protected:
  void Dispose(bool disposing) override;

 private:
  std::shared_ptr<OverlayRenderPass> pass_;
};

}  // namespace appweave
