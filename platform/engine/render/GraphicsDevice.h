#pragma once
// The one graphics device of the process: the current render target (a render texture, with an
// optional separate depth texture, or the screen framebuffer when none is set), viewport and
// scissor, the GL-form view and projection matrices, the current material pass, the lighting
// the built-in lit pass reads, and the draw calls that run a pass's vertex stage and hand the
// primitives to the rasteriser. Camera rendering, GL, Graphics and command buffers all draw
// through it. Main thread only.
//
// Device model (SystemInfo::graphicsUVStartsAtTop): matrices given to the device are GL form.
// When the switch is on and the target is a render texture (not the screen), the device
// conversion applies: clip y is negated and NDC y = +1 lands on row 0, so the image keeps the
// engine's orientation (row 0 is v = 0, the bottom) in both settings and faces keep their
// winding. A matrix already converted for the device (GL::GetGPUProjectionMatrix(p, true)) and
// handed back un-negated therefore draws upside down with the switch on, as on such devices.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MaterialPropertyBlock.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshTopology.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ResampleRows.h"
#include "platform/engine/render/ShaderPass.h"
#include "platform/engine/render/raster/Rasterizer.h"

namespace engine {

// The vertex channels of one draw; every non-empty channel holds one value per position.
struct MeshStreams {
  std::span<const Vector3> positions;
  std::span<const Vector3> normals;
  std::span<const Vector2> uv;
  std::span<const Color32> colors;
};

// Index layouts of immediate draws: the mesh topologies plus the GL triangle strip.
enum class PrimitiveKind { Triangles, TriangleStrip, Quads, Lines, LineStrip, Points };
PrimitiveKind ToPrimitiveKind(MeshTopology topology);

// How draws use the depth buffer of the target: test and write (the default), test only, or not
// at all (as with no depth buffer bound: no test, no write, and clears leave depth alone).
enum class DepthAccess { ReadWrite, ReadOnly, None };

class GraphicsDevice {
 public:
  static GraphicsDevice& Get();

  // color missing: the screen framebuffer. depth missing: color's own depth buffer. The viewport
  // goes back to the whole target, the scissor off and the depth access to ReadWrite.
  void SetRenderTarget(Ref<RenderTexture> color, Ref<RenderTexture> depth = {});
  void SetDepthAccess(DepthAccess access) { depthAccess_ = access; }
  DepthAccess depthAccess() const { return depthAccess_; }
  // The colour target as set (missing for the screen).
  const Ref<RenderTexture>& colorTarget() const { return color_; }
  // The texture the colour target resolves to (the screen's when none is set); missing when the
  // set target was destroyed.
  Ref<RenderTexture> ResolvedColorTarget() const;
  // Pixel rectangle of the target the viewport covers; std::nullopt is the whole target.
  void SetViewport(std::optional<Rect> pixelRect) { viewport_ = pixelRect; }
  const std::optional<Rect>& viewport() const { return viewport_; }
  void SetScissor(std::optional<Rect> pixelRect) { scissor_ = pixelRect; }
  const std::optional<Rect>& scissor() const { return scissor_; }

  void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection) {
    view_ = view;
    projection_ = projection;
  }
  const Matrix4x4& view() const { return view_; }
  const Matrix4x4& projection() const { return projection_; }

  // The material pass GL and DrawMeshNow draw with; missing material: the vertex-colour pass.
  void SetCurrentPass(Ref<Material> material, int pass) {
    currentMaterial_ = std::move(material);
    currentPass_ = pass;
  }
  const Ref<Material>& currentMaterial() const { return currentMaterial_; }
  int currentPass() const { return currentPass_; }
  // The material GL draws with when no pass was made current.
  static const Ref<Material>& ImmediateMaterial();

  // Lighting of the lit pass: the direction light travels (world), colour × intensity, ambient.
  void SetLighting(Vector3 direction, Color color, Color ambient);

  // Draws with material's pass `pass` (-1: every enabled pass in order). Each returns false when
  // nothing was drawn: a missing pass, or a destroyed target (logged as an error). More than
  // 2^26 vertices throws ArgumentException.
  bool DrawStreams(const MeshStreams& streams, std::span<const int32_t> indices, PrimitiveKind kind,
                   const Matrix4x4& model, const Material& material, int pass, const MaterialPropertyBlock* block = nullptr);
  // One sub-mesh (or every sub-mesh with -1) of mesh with its own channels.
  bool DrawMesh(const Mesh& mesh, int subMesh, const Matrix4x4& model, const Material& material, int pass,
                const MaterialPropertyBlock* block = nullptr);
  // Vertices without indices, in order (GL's immediate mode).
  bool DrawImmediate(std::span<const ShaderVertex> vertices, PrimitiveKind kind, const Matrix4x4& model,
                     const Material& material, int pass);
  // vertexCount × instanceCount vertices with only their ids (the pass reads buffers).
  bool DrawProcedural(PrimitiveKind kind, const Matrix4x4& model, const Material& material, int pass,
                      int64_t vertexCount, int64_t instanceCount);

  // Clears the current target inside the viewport.
  void Clear(bool clearDepth, bool clearColor, Color color, float depth = 1.0f);

  // Copies source into dest (missing: the screen) through material's pass (-1: every pass; no
  // material: a plain copy), with uv = position × scale + offset. The source is set as the
  // material's "_MainTex". The render target is left set to dest.
  void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Material* material, int pass,
            Vector2 scale = {1.0f, 1.0f}, Vector2 offset = {0.0f, 0.0f});

  // Copies source into the current target's viewport (within the scissor when on): texture
  // coordinates are the pixel centres of the viewport (0..1) × scale + offset, sampled with
  // filter and clamped, whatever the texture's own settings; no blending, depth untouched, as
  // drawing a viewport-filling quad would. Nothing to sample draws nothing.
  void CopyToViewport(const Ref<Texture>& source, Vector2 scale, Vector2 offset, FilterMode filter);

  // Everything back to the start state (target none, identity matrices, no pass).
  void Reset();

 private:
  GraphicsDevice() = default;
  bool ResolveTarget(raster::RasterTarget& out);
  bool DrawPass(const Material& material, int pass, const MaterialPropertyBlock* block, const Matrix4x4& model,
                std::span<const int32_t> indices, PrimitiveKind kind);
  void ExpandIndices(std::span<const int32_t> indices, PrimitiveKind kind, size_t vertexCount);
  // Resamples src into area of target (see CopyToViewport; area may reach past the target).
  void Resample(const raster::RasterTarget& target, const raster::PixelRect& area, const PixelView& src, FilterMode filter,
                TextureWrapMode wrap, Vector2 scale, Vector2 offset);

  Ref<RenderTexture> color_;
  Ref<RenderTexture> depth_;
  bool hasColorTarget_ = false;
  bool hasDepthTarget_ = false;
  std::optional<Rect> viewport_;
  std::optional<Rect> scissor_;
  DepthAccess depthAccess_ = DepthAccess::ReadWrite;
  Matrix4x4 view_ = Matrix4x4::identity;
  Matrix4x4 projection_ = Matrix4x4::identity;
  Ref<Material> currentMaterial_;
  int currentPass_ = 0;
  Vector3 lightDirection_{0.0f, 0.0f, 1.0f};
  Color lightColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Color ambient_{0.25f, 0.25f, 0.25f, 1.0f};

  raster::Rasterizer rasterizer_;
  ShaderContext context_;
  std::vector<ShaderVertex> vertices_;
  std::vector<raster::ClipVertex> clip_;
  std::vector<int32_t> indices_;
  std::vector<int32_t> sequence_;
  std::vector<internal::ResampleTap> blitColumns_;
  std::vector<internal::ResampleTap> blitRows_;
};

}  // namespace engine
