/*
 * Draws on the CPU. Each draw call fills vertices_, then DrawPass resolves the target, fills the
 * shared ShaderContext, runs the pass's vertex function into clip_, flattens the indices into
 * indices_ and calls the rasteriser. Copies without a material skip that path and go through
 * Resample. The scratch vectors and the context are members reused from draw to draw, so one draw
 * must finish before the next begins. SetRenderTarget resets viewport, scissor and depth access,
 * so those are set after it.
 */
#include "platform/engine/render/GraphicsDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/render/BuiltinShaders.h"
#include "platform/engine/render/CameraDrawRecord.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/TextureLimits.h"

namespace engine {

namespace {

Color32 ToColor32(Color c) {
  const auto byte = [](float v) {
    // Written as a negated comparison so that NaN gives 0 along with negative values. In between,
    // adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    if (!(v > 0.0f)) return uint8_t{0};
    if (v >= 1.0f) return uint8_t{255};
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
  };
  return Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// A pixel rectangle clamped to the target and converted without overflow; non-finite values
// give the whole target.
raster::PixelRect ToPixels(const std::optional<Rect>& r, int width, int height) {
  if (!r || !std::isfinite(r->x) || !std::isfinite(r->y) || !std::isfinite(r->width) || !std::isfinite(r->height)) {
    return {0, 0, width, height};
  }
  // Casting a float outside int's range is undefined, so the value is limited first. At 1e8 each,
  // a position plus a size stays within int. The result can still begin below 0 or reach past the
  // target, which later steps must allow for.
  const auto clampi = [](float v) { return static_cast<int>(std::clamp(std::nearbyint(v), -1.0e8f, 1.0e8f)); };
  // A negative size becomes an empty rectangle rather than a mirrored one.
  return {clampi(r->x), clampi(r->y), std::max(0, clampi(r->width)), std::max(0, clampi(r->height))};
}

// Each state is either fixed in the pass or named by a material property, with the fixed value as
// fallback. The clamps keep the enum casts in range whatever number the material holds: a cull
// value of 7 becomes 2.
RasterState ResolveState(const PassRenderState& s, const Material& m) {
  const auto value = [&m](const PassStateValue& v) { return v.property.empty() ? v.fixed : m.StateValue(v.property, v.fixed); };
  RasterState out;
  out.depthTest = static_cast<CompareFunction>(std::clamp(value(s.depthTest), 0, 8));
  out.depthWrite = value(s.depthWrite) != 0;
  out.cull = static_cast<CullMode>(std::clamp(value(s.cull), 0, 2));
  out.srcBlend = static_cast<BlendMode>(std::clamp(value(s.srcBlend), 0, 10));
  out.dstBlend = static_cast<BlendMode>(std::clamp(value(s.dstBlend), 0, 10));
  return out;
}

// The value of a declared property that is not a texture (see ShaderContext::values).
Vector4 DeclaredValue(const ShaderProperty& p, const Material& m, const MaterialPropertyBlock* block) {
  // For colours and plain numbers the property block wins over the material, and the material over
  // the shader's declared default.
  const bool inBlock = block != nullptr && block->HasProperty(p.name);
  switch (p.kind) {
    case ShaderProperty::Kind::Color: {
      const Color v = inBlock ? block->GetColor(p.name) : m.FindColor(p.name).value_or(p.defaultColor);
      return Vector4(v.r, v.g, v.b, v.a);
    }
    case ShaderProperty::Kind::Vector: {
      // A vector's default is stored in the colour field, with r, g, b, a standing for x, y, z, w.
      const Color d = p.defaultColor;
      return m.FindVector(p.name).value_or(Vector4(d.r, d.g, d.b, d.a));
    }
    default: {
      const float f = inBlock ? block->GetFloat(p.name) : m.FindFloat(p.name).value_or(p.defaultFloat);
      return Vector4(f, 0.0f, 0.0f, 0.0f);
    }
  }
}

// See ShaderContext::textures and values.
void ResolveDeclaredProperties(const Shader& shader, const Material& m, const MaterialPropertyBlock* block, ShaderContext& c) {
  // Slots are handed out in declaration order, counted separately for textures and values.
  // Declaring _Color, float A, texture B, float C gives values[0] = A, values[1] = C and
  // textures[0] = B, so reordering a shader's properties moves its slots.
  size_t textures = 0;
  size_t values = 0;
  for (const ShaderProperty& p : shader.properties()) {
    // The main colour and texture have context fields of their own, and matrices and buffers take
    // no slot here. Skipping them must not advance either counter.
    if (p.name == "_Color" || p.name == "_MainTex" || p.kind == ShaderProperty::Kind::Matrix ||
        p.kind == ShaderProperty::Kind::Buffer) {
      continue;
    }
    if (p.kind != ShaderProperty::Kind::Texture) {
      // Values beyond the fixed number of slots are dropped, as are textures below.
      if (values < c.values.size()) c.values[values++] = DeclaredValue(p, m, block);
      continue;
    }
    if (textures == c.textures.size()) continue;
    Ref<Texture> t = m.GetTexture(p.name);
    if (!t) t = Shader::GetGlobalTexture(p.name);
    internal::CameraDrawRecord::NoteSampled(t);
    // A missing texture still takes its slot, as an empty binding. Otherwise later textures would
    // shift down and a binding from an earlier draw would show through.
    c.textures[textures++] = t ? BoundTexture{t->SampleView(), t->filterMode(), t->wrapMode()} : BoundTexture{};
  }
}

}  // namespace

PrimitiveKind ToPrimitiveKind(MeshTopology topology) {
  switch (topology) {
    case MeshTopology::Quads: return PrimitiveKind::Quads;
    case MeshTopology::Lines: return PrimitiveKind::Lines;
    case MeshTopology::LineStrip: return PrimitiveKind::LineStrip;
    case MeshTopology::Points: return PrimitiveKind::Points;
    case MeshTopology::Triangles:
    default: return PrimitiveKind::Triangles;
  }
}

GraphicsDevice& GraphicsDevice::Get() {
  // The process's one device (main thread only).
  static GraphicsDevice device;
  return device;
}

const Ref<Material>& GraphicsDevice::ImmediateMaterial() {
  // Made again should anyone have destroyed it.
  static Ref<Material> material;
  if (!material) material = Material::Create(std::string(internal::kImmediateShaderName));
  return material;
}

void GraphicsDevice::SetRenderTarget(Ref<RenderTexture> color, Ref<RenderTexture> depth) {
  // Both flags are taken before the moves empty the arguments. They record that a target was asked
  // for, which later tells a destroyed texture (flag set, Ref false) from the screen (flag clear).
  hasColorTarget_ = color.get() != nullptr;
  hasDepthTarget_ = depth.get() != nullptr;
  color_ = std::move(color);
  depth_ = std::move(depth);
  viewport_.reset();
  scissor_.reset();
  depthAccess_ = DepthAccess::ReadWrite;
}

// Reports a destroyed target by an empty Ref without logging, unlike ResolveTarget.
Ref<RenderTexture> GraphicsDevice::ResolvedColorTarget() const {
  if (!hasColorTarget_) return ScreenFramebuffer::Get();
  return color_ ? color_ : Ref<RenderTexture>();
}

void GraphicsDevice::SetLighting(Vector3 direction, Color color, Color ambient) {
  lightDirection_ = direction.normalized();
  lightColor_ = color;
  ambient_ = ambient;
}

void GraphicsDevice::Reset() {
  // Also puts viewport, scissor and depth access back to their defaults.
  SetRenderTarget({}, {});
  view_ = projection_ = Matrix4x4::identity;
  currentMaterial_.reset();
  currentPass_ = 0;
}

// Rebuilt for each pass, clear and copy rather than cached, because a texture may be destroyed
// between them. False means an error was logged and the caller must not use out.
bool GraphicsDevice::ResolveTarget(raster::RasterTarget& out) {
  Ref<RenderTexture> color;
  if (hasColorTarget_) {
    if (!color_) {
      Debug::LogError("Graphics: drawing into a destroyed render texture");
      return false;
    }
    color = color_;
  } else {
    color = ScreenFramebuffer::Get();
  }
  out.color = color->colorBuffer();
  out.width = color->width();
  out.height = color->height();
  // The colour target's own depth buffer is the default; a separate depth texture replaces it
  // below.
  out.depth = color->depthBuffer();
  if (hasDepthTarget_) {
    if (!depth_) {
      Debug::LogError("Graphics: drawing with a destroyed depth texture");
      return false;
    }
    // A depth buffer of another size cannot be paired: draw without depth, as a mismatch would.
    out.depth = (depth_->width() == out.width && depth_->height() == out.height) ? depth_->depthBuffer() : nullptr;
  }
  // Hiding the buffer here covers a separate depth texture too, so neither draws nor clears can
  // reach depth.
  if (depthAccess_ == DepthAccess::None) out.depth = nullptr;
  out.viewport = ToPixels(viewport_, out.width, out.height);
  out.scissorEnabled = scissor_.has_value();
  if (scissor_) out.scissor = ToPixels(scissor_, out.width, out.height);
  // The screen is never flipped, even when the device convention puts row 0 at the top.
  out.flipY = hasColorTarget_ && SystemInfo::graphicsUVStartsAtTop();
  return true;
}

// Reduces each layout to plain triples, pairs or single points in indices_, so the rasteriser
// needs just three entry points. Empty input stands for the vertices 0 to vertexCount - 1 in
// order.
void GraphicsDevice::ExpandIndices(std::span<const int32_t> in, PrimitiveKind kind, size_t vertexCount) {
  indices_.clear();
  const bool sequential = in.empty();
  const size_t n = sequential ? vertexCount : in.size();
  const auto at = [&](size_t i) { return sequential ? static_cast<int32_t>(i) : in[i]; };
  switch (kind) {
    case PrimitiveKind::Triangles:
    case PrimitiveKind::Lines:
    case PrimitiveKind::Points:
      for (size_t i = 0; i < n; ++i) indices_.push_back(at(i));
      break;
    case PrimitiveKind::TriangleStrip:
      // Every other triangle swaps its first two corners so all keep the strip's winding.
      for (size_t i = 0; i + 2 < n; ++i) {
        // The strip 0 1 2 3 becomes (0,1,2) and (2,1,3).
        if (i % 2 == 0) {
          indices_.insert(indices_.end(), {at(i), at(i + 1), at(i + 2)});
        } else {
          indices_.insert(indices_.end(), {at(i + 1), at(i), at(i + 2)});
        }
      }
      break;
    case PrimitiveKind::Quads:
      // The quad 0 1 2 3 becomes (0,1,2) and (0,2,3). With six vertices the last two are dropped.
      // The bound adds to i instead of subtracting from n, which would wrap for fewer than three
      // entries since both are unsigned.
      for (size_t i = 0; i + 3 < n; i += 4) {
        indices_.insert(indices_.end(), {at(i), at(i + 1), at(i + 2), at(i), at(i + 2), at(i + 3)});
      }
      break;
    case PrimitiveKind::LineStrip:
      // Points 0 1 2 give the lines (0,1) and (1,2); a single point gives none.
      for (size_t i = 0; i + 1 < n; ++i) indices_.insert(indices_.end(), {at(i), at(i + 1)});
      break;
  }
}

// Expects vertices_ to be filled by the caller and leaves it unchanged, so several passes can run
// over the same vertices. True means the pass reached the rasteriser, not that a pixel changed.
bool GraphicsDevice::DrawPass(const Material& material, int pass, const MaterialPropertyBlock* block,
                              const Matrix4x4& model, std::span<const int32_t> indices, PrimitiveKind kind) {
  const Ref<Shader> shader = material.shader();
  if (!shader) return false;
  if (pass < 0) {
    bool any = false;
    for (int p = 0; p < shader->passCount(); ++p) {
      // The enabled flag counts just for this loop; a pass asked for by index is drawn regardless
      // of it.
      if (!material.GetShaderPassEnabled(shader->pass(p).name)) continue;
      // The call stands left of || so that it runs even after an earlier pass has drawn; the other
      // way round, short-circuiting would stop after the first.
      any = DrawPass(material, p, block, model, indices, kind) || any;
    }
    return any;
  }
  if (pass >= shader->passCount()) return false;
  const ShaderPass& sp = shader->pass(pass);
  if (sp.vertex == nullptr) return false;
  raster::RasterTarget target;
  if (!ResolveTarget(target)) return false;

  ShaderContext& c = context_;
  c.objectToWorld = model;
  c.worldToView = view_;
  c.projection = projection_;
  // Applied right to left: model, then view, then projection. The device's y flip is not part of
  // it and travels in the target's flipY.
  c.objectToClip = projection_ * view_ * model;
  c.material = &material;
  c.block = block;
  // The tint comes from the block, then the material, then the shader's default, and is white when
  // the shader declares none.
  if (block != nullptr && block->HasProperty("_Color")) {
    c.color = block->GetColor("_Color");
  } else if (const std::optional<Color> held = material.FindColor("_Color")) {
    c.color = *held;
  } else {
    const ShaderProperty* declared = shader->FindProperty("_Color");
    c.color = declared != nullptr ? declared->defaultColor : Color(1.0f, 1.0f, 1.0f, 1.0f);
  }
  Ref<Texture> tex = material.GetTexture("_MainTex");
  // A global texture stands in when the material has none, as it does for the other declared
  // textures.
  if (!tex) tex = Shader::GetGlobalTexture("_MainTex");
  internal::CameraDrawRecord::NoteSampled(tex);
  c.mainTexture = tex ? tex->SampleView() : PixelView{};
  if (tex) {
    c.mainTextureFilter = tex->filterMode();
    c.mainTextureWrap = tex->wrapMode();
  }
  ResolveDeclaredProperties(*shader, material, block, c);
  c.lightDirection = lightDirection_;
  c.lightColor = lightColor_;
  c.ambient = ambient_;

  clip_.resize(vertices_.size());
  // Runs once per vertex, not per index, so vertices shared by triangles are computed once.
  // Vertices that no index names are run as well.
  for (size_t i = 0; i < vertices_.size(); ++i) sp.vertex(c, vertices_[i], clip_[i]);
  ExpandIndices(indices, kind, vertices_.size());

  RasterState state = ResolveState(sp.state, material);
  // Read-only access overrides the pass's own state: the depth test stays, writes stop.
  if (depthAccess_ != DepthAccess::ReadWrite) state.depthWrite = false;
  const raster::FragmentStage fragment{&c, sp.fragment, sp.varyingCount};
  // The indices are already flat lists, so strips and quads go the same way as triangles, and line
  // strips the same way as lines.
  switch (kind) {
    case PrimitiveKind::Triangles:
    case PrimitiveKind::TriangleStrip:
    case PrimitiveKind::Quads:
      rasterizer_.DrawTriangles(target, state, clip_, indices_, fragment);
      break;
    case PrimitiveKind::Lines:
    case PrimitiveKind::LineStrip:
      rasterizer_.DrawLines(target, state, clip_, indices_, fragment);
      break;
    case PrimitiveKind::Points:
      rasterizer_.DrawPoints(target, state, clip_, indices_, fragment);
      break;
  }
  return true;
}

bool GraphicsDevice::DrawStreams(const MeshStreams& s, std::span<const int32_t> indices, PrimitiveKind kind,
                                 const Matrix4x4& model, const Material& material, int pass,
                                 const MaterialPropertyBlock* block) {
  const size_t n = s.positions.size();
  // The cap is checked before the scratch vector is sized from the count.
  internal::CheckDrawVertices(static_cast<int64_t>(n), "Graphics draw");
  vertices_.resize(n);
  // A channel is used just when its length matches the positions. Otherwise its vertices get a
  // zero normal, zero uv or white, so no read runs past a shorter channel.
  const bool hasNormals = s.normals.size() == n;
  const bool hasUv = s.uv.size() == n;
  const bool hasColors = s.colors.size() == n;
  for (size_t i = 0; i < n; ++i) {
    ShaderVertex& v = vertices_[i];
    v.position = s.positions[i];
    v.normal = hasNormals ? s.normals[i] : Vector3::zero;
    v.uv = hasUv ? s.uv[i] : Vector2::zero;
    v.color = hasColors ? Color(s.colors[i]) : Color(1.0f, 1.0f, 1.0f, 1.0f);
    v.vertexId = static_cast<int>(i);
    v.instanceId = 0;
  }
  return DrawPass(material, pass, block, model, indices, kind);
}

bool GraphicsDevice::DrawMesh(const Mesh& mesh, int subMesh, const Matrix4x4& model, const Material& material,
                              int pass, const MaterialPropertyBlock* block) {
  const MeshStreams streams{mesh.vertices(), mesh.normals(), mesh.uv(), mesh.colors32()};
  // An index past the last sub-mesh draws nothing and logs nothing, while a negative one selects
  // the whole mesh below.
  if (subMesh >= mesh.subMeshCount()) return false;
  // 65535 vertices still pass and 65536 are refused. The whole mesh is refused, even if the chosen
  // sub-mesh uses few of them.
  if (mesh.indexFormat() == IndexFormat::UInt16 && mesh.vertexCount() > 65535) {
    Debug::LogError("Mesh '" + mesh.name() + "': " + std::to_string(mesh.vertexCount()) +
                    " vertices in a 16-bit mesh; not drawn (switch it to 32-bit indices)");
    return false;
  }
  bool any = false;
  const int first = subMesh < 0 ? 0 : subMesh;
  const int last = subMesh < 0 ? mesh.subMeshCount() - 1 : subMesh;
  for (int s = first; s <= last; ++s) {
    const std::vector<int32_t>& idx = mesh.GetIndices(s);
    // An empty list must be skipped: further down, no indices means every vertex in order, so an
    // empty sub-mesh would draw the whole vertex array.
    if (idx.empty()) continue;
    any = DrawStreams(streams, idx, ToPrimitiveKind(mesh.GetTopology(s)), model, material, pass, block) || any;
  }
  return any;
}

bool GraphicsDevice::DrawImmediate(std::span<const ShaderVertex> vertices, PrimitiveKind kind, const Matrix4x4& model,
                                   const Material& material, int pass) {
  internal::CheckDrawVertices(static_cast<int64_t>(vertices.size()), "GL draw");
  // Copied because DrawPass reads its vertices from vertices_. The empty index span passed on
  // makes ExpandIndices number them in order.
  vertices_.assign(vertices.begin(), vertices.end());
  return DrawPass(material, pass, nullptr, model, {}, kind);
}

bool GraphicsDevice::DrawProcedural(PrimitiveKind kind, const Matrix4x4& model, const Material& material, int pass,
                                    int64_t vertexCount, int64_t instanceCount) {
  if (vertexCount <= 0 || instanceCount <= 0) return false;
  // The product is checked in 64 bits before anything is sized from it.
  if (instanceCount > internal::kMaxDrawVertices) internal::CheckDrawVertices(instanceCount, "procedural draw");
  internal::CheckDrawVertices(vertexCount * instanceCount, "procedural draw");
  vertices_.resize(static_cast<size_t>(vertexCount * instanceCount));
  size_t i = 0;
  for (int64_t inst = 0; inst < instanceCount; ++inst) {
    for (int64_t v = 0; v < vertexCount; ++v, ++i) {
      vertices_[i] = ShaderVertex{};
      // The vertex id starts at 0 again for each instance, while the position in vertices_ runs
      // on.
      vertices_[i].vertexId = static_cast<int>(v);
      vertices_[i].instanceId = static_cast<int>(inst);
    }
  }
  // These layouts carry no link from one primitive to the next, so a single draw covers the
  // instances together.
  if (kind == PrimitiveKind::Triangles || kind == PrimitiveKind::Lines || kind == PrimitiveKind::Points) {
    return DrawPass(material, pass, nullptr, model, {}, kind);
  }
  // Strips and quads restart at every instance.
  bool any = false;
  for (int64_t inst = 0; inst < instanceCount; ++inst) {
    sequence_.resize(static_cast<size_t>(vertexCount));
    // Picks out one instance's vertices: with four per instance, instance 1 uses 4 to 7. One
    // running sequence would join a strip's end to the next instance's start.
    for (int64_t v = 0; v < vertexCount; ++v) sequence_[static_cast<size_t>(v)] = static_cast<int32_t>(inst * vertexCount + v);
    any = DrawPass(material, pass, nullptr, model, sequence_, kind) || any;
  }
  return any;
}

void GraphicsDevice::Clear(bool clearDepth, bool clearColor, Color color, float depth) {
  raster::RasterTarget target;
  if (!ResolveTarget(target)) return;
  // Depth is cleared under ReadWrite access alone, so read-only access protects it from clears as
  // well as draws.
  raster::Rasterizer::Clear(target, clearDepth && depthAccess_ == DepthAccess::ReadWrite, clearColor, ToColor32(color), depth);
}

void GraphicsDevice::Resample(const raster::RasterTarget& target, const raster::PixelRect& area, const PixelView& src,
                              FilterMode filter, TextureWrapMode wrap, Vector2 scale, Vector2 offset) {
  // Per-column and per-row taps, then two lerps a pixel; texture coordinates are the pixel
  // centres of area (0..1) × scale + offset.
  if (src.empty() || target.color == nullptr || area.width <= 0 || area.height <= 0) return;
  constexpr float kNear = internal::ResampleTap::kNear;
  // Fills one entry per output pixel along an axis: two source texels, the weight of the second,
  // and the single texel to use when no blend is needed (-1 when one is). With 4 pixels over 8
  // texels, pixel 0 has uv 0.125 and f = 1. Point filtering takes texel 1; otherwise c = 0.5 and
  // texels 0 and 1 are mixed equally.
  const auto taps = [&](std::vector<internal::ResampleTap>& out, int count, int size, float s, float o) {
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const float uv = ((static_cast<float>(i) + 0.5f) / static_cast<float>(count)) * s + o;
      const float f = std::isfinite(uv) ? std::clamp(uv, -1.0e6f, 1.0e6f) * static_cast<float>(size) : 0.0f;
      if (filter == FilterMode::Point) {
        const int p = WrapTexel(static_cast<int>(std::floor(f)), size, wrap);
        out[static_cast<size_t>(i)] = {p, p, 0.0f, p};
      } else {
        const float c = f - 0.5f;
        const float c0 = std::floor(c);
        const int i0 = static_cast<int>(c0);
        const int a = WrapTexel(i0, size, wrap), b = WrapTexel(i0 + 1, size, wrap);
        const float t = c - c0;
        // A weight within kNear of 0 or 1 counts as one texel. At equal sizes c falls on whole
        // numbers, so an unscaled copy needs no blending.
        out[static_cast<size_t>(i)] = {a, b, t, t < kNear ? a : (t > 1.0f - kNear ? b : -1)};
      }
    }
  };
  // The tables span the whole area, including parts outside the target, so clipping does not
  // change the scale.
  taps(blitColumns_, area.width, src.width, scale.x, offset.x);
  taps(blitRows_, area.height, src.height, scale.y, offset.y);
  // The pixels written: area within the target (and the scissor when on).
  int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  int x1 = std::min(area.x + area.width, target.width), y1 = std::min(area.y + area.height, target.height);
  if (target.scissorEnabled) {
    x0 = std::max(x0, target.scissor.x), y0 = std::max(y0, target.scissor.y);
    x1 = std::min(x1, target.scissor.x + target.scissor.width), y1 = std::min(y1, target.scissor.y + target.scissor.height);
  }
  if (x0 >= x1 || y0 >= y1) return;
  internal::ResampleJob job;
  job.target = target.color;
  job.targetWidth = target.width;
  job.source = src;
  // The tables start at the area's edge, not at the first pixel written. With area.x = -10 and x0
  // = 0, the first ten entries are skipped.
  job.columns = blitColumns_.data() + (x0 - area.x);
  job.rows = blitRows_.data() + (y0 - area.y);
  job.x = x0, job.width = x1 - x0, job.y = y0, job.height = y1 - y0;
  job.contiguous = true;
  for (int i = 0; i < job.width && job.contiguous; ++i) {
    // Holds when the columns read consecutive single texels, as 0 to 7 in an unscaled copy of
    // eight. A blended column, a scale or a wrap within the run clears it.
    job.contiguous = job.columns[0].near >= 0 && job.columns[i].near == job.columns[0].near + i;
  }
  internal::RunResample(job);
}

void GraphicsDevice::CopyToViewport(const Ref<Texture>& source, Vector2 scale, Vector2 offset, FilterMode filter) {
  raster::RasterTarget target;
  if (!source || !ResolveTarget(target)) return;
  internal::CameraDrawRecord::NoteSampled(source);
  // The wrap mode is forced to Clamp, so coordinates pushed outside 0..1 by scale or offset repeat
  // the edge texels.
  Resample(target, target.viewport, source->SampleView(), filter, TextureWrapMode::Clamp, scale, offset);
}

void GraphicsDevice::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Material* material, int pass,
                          Vector2 scale, Vector2 offset) {
  if (material == nullptr) {
    // The target is switched before the source is tested, so it ends at dest even when there is
    // nothing to copy.
    SetRenderTarget(dest, {});
    raster::RasterTarget target;
    if (!ResolveTarget(target) || !source) return;
    internal::CameraDrawRecord::NoteSampled(source);
    // Covers the whole target, since SetRenderTarget has just dropped viewport and scissor.
    Resample(target, {0, 0, target.width, target.height}, source->SampleView(), source->filterMode(), source->wrapMode(),
             scale, offset);
    return;
  }
  Material& m = *material;
  // The material keeps this texture after the call.
  m.SetTexture("_MainTex", source);
  SetRenderTarget(dest, {});
  // DrawPass reads the matrices from the members, so they are swapped for identity during the quad
  // and put back afterwards. The corners are then clip positions already.
  const Matrix4x4 savedView = view_, savedProjection = projection_;
  view_ = projection_ = Matrix4x4::identity;
  // A full-target quad, clockwise as seen (front-facing), uv 0 at row 0.
  ShaderVertex quad[4];
  const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    // Corner (0,1) lands at (-1,1) with uv (offset.x, scale.y + offset.y). Scale and offset move
    // the part of the source that is read, not the area drawn.
    quad[i].position = Vector3(corners[i].x * 2.0f - 1.0f, corners[i].y * 2.0f - 1.0f, 0.0f);
    quad[i].uv = Vector2(corners[i].x * scale.x + offset.x, corners[i].y * scale.y + offset.y);
  }
  DrawImmediate(quad, PrimitiveKind::Quads, Matrix4x4::identity, m, pass);
  view_ = savedView;
  projection_ = savedProjection;
}

}  // namespace engine
