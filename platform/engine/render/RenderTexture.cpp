/*
 * Implements render textures as colour and depth arrays in main memory, together with a pool of
 * temporary ones and the active target. Constructing a texture only records its size and format;
 * the arrays are allocated by Create, which colorBuffer and depthBuffer call on demand, and freed
 * by Release. GetTemporary and ReleaseTemporary lend pooled textures out and take them back
 * without freeing their memory. The counters, pool and active texture live in one static state,
 * while the device is told of each change of target through SetActive.
 */
#include "platform/engine/render/RenderTexture.h"

#include <algorithm>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/PngEncoder.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/TextureLimits.h"

namespace engine {

namespace {

struct PoolEntry {
  Ref<RenderTexture> texture;
  bool inUse = false;
  int64_t lastTaken = 0;  // the pool's take count when it was last handed out
};

// A free pooled texture not taken in this many takes from the pool is destroyed: a view resized
// through many sizes (a window being laid out) would otherwise keep a full-sized buffer for each.
constexpr int64_t kIdleTakes = 256;

struct RenderTextureState {
  // created and released count buffer allocations rather than objects, so their difference is the
  // number of textures holding buffers now.
  int64_t created = 0;
  int64_t released = 0;
  int64_t takes = 0;
  std::vector<PoolEntry> pool;
  Ref<RenderTexture> active;
};

RenderTextureState& State() {
  // The engine's one set of render-texture globals (main thread only).
  static RenderTextureState state;
  return state;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depthBits), format_(format) {
  internal::CheckTextureSize(width, height, "RenderTexture");
}

RenderTexture::~RenderTexture() { Release(); }

Ref<RenderTexture> RenderTexture::Create(int width, int height, int depthBits, RenderTextureFormat format) {
  return Ref<RenderTexture>(std::make_shared<RenderTexture>(width, height, depthBits, format));
}

bool RenderTexture::Create() {
  if (IsCreated()) return true;
  // Widened before multiplying, so the pixel count is not computed in int.
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // Fresh buffers start as transparent black with depth 1. Create on a texture that already has
  // buffers returns earlier and keeps the contents.
  color_.assign(count, Color32(0, 0, 0, 0));
  depthBuffer_.assign(count, 1.0f);
  ++State().created;
  MarkContentChanged();
  return true;
}

void RenderTexture::Release() {
  if (!IsCreated()) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity. The size
  // and format remain, so a later Create can allocate again.
  std::vector<Color32>().swap(color_);
  std::vector<float>().swap(depthBuffer_);
  ++State().released;
  MarkContentChanged();
}

Color32* RenderTexture::colorBuffer() {
  // Allocates on demand; the returned pointer is valid until Release.
  Create();
  // Whoever takes the buffer may draw into it.
  MarkContentChanged();
  return color_.data();
}

float* RenderTexture::depthBuffer() {
  Create();
  // Marks no change of its own, unlike colorBuffer, since SampleView exposes colour alone.
  return depthBuffer_.data();
}

PixelView RenderTexture::SampleView() const {
  // A const view cannot allocate, so a texture without buffers yields an empty view, which makes
  // WritePng end in the encoder's ArgumentException.
  if (!IsCreated()) return {};
  return {color_.data(), width_, height_};
}

void RenderTexture::WritePng(const std::string& path) const {
  PngEncoder::WriteFile(path, SampleView());
}

int64_t RenderTexture::createdCount() { return State().created; }
int64_t RenderTexture::releasedCount() { return State().released; }

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format) {
  // Checked before the take is counted, so a bad size leaves the pool state untouched.
  internal::CheckTextureSize(width, height, "RenderTexture.GetTemporary");
  RenderTextureState& state = State();
  auto& pool = state.pool;
  const int64_t take = ++state.takes;
  for (PoolEntry& e : pool) {
    // Size, depth bits and format must all match exactly; a larger free texture is not used
    // instead.
    if (!e.inUse && e.texture && e.texture->width_ == width && e.texture->height_ == height &&
        e.texture->depth_ == depthBits && e.texture->format_ == format) {
      e.inUse = true;
      e.lastTaken = take;
      // Handed out as it is: the pixels of the previous user are still there, so the new one must
      // clear or overwrite them.
      return e.texture;
    }
  }
  // A new one is made: the free textures idle for long go first.
  pool.erase(std::remove_if(pool.begin(), pool.end(),
                            [take](PoolEntry& e) {
                              // A free texture last taken at take 10 survives take 266 (difference
                              // 256) and goes at take 267 or later, whenever a request finds no
                              // match.
                              if (e.inUse || take - e.lastTaken <= kIdleTakes) return false;
                              if (e.texture) e.texture->Release();
                              return true;
                            }),
             pool.end());
  Ref<RenderTexture> texture = Create(width, height, depthBits, format);
  // The number is the pool size after the pruning above, so names can repeat and do not identify a
  // texture.
  texture->SetName("TempBuffer " + std::to_string(pool.size()));
  pool.push_back({texture, true, take});
  return texture;
}

void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
  for (PoolEntry& e : State().pool) {
    // Only marks the entry free, keeping its buffers for reuse; a texture from outside the pool is
    // ignored. The caller must stop using it and release it once, since a late second call would
    // free it under its next holder.
    if (e.texture.get() == texture.get()) e.inUse = false;
  }
}

void RenderTexture::ReleaseUnusedTemporaries() {
  auto& pool = State().pool;
  pool.erase(std::remove_if(pool.begin(), pool.end(),
                            [](PoolEntry& e) {
                              if (e.inUse && e.texture) return false;
                              // Frees the buffers even if someone still holds the texture; asking
                              // it for a buffer again would allocate a cleared one.
                              if (e.texture) e.texture->Release();
                              return true;
                            }),
             pool.end());
}

const Ref<RenderTexture>& RenderTexture::active() { return State().active; }

void RenderTexture::SetActive(Ref<RenderTexture> texture) {
  // The device gets its copy before the move below empties the parameter, and if it throws, the
  // recorded active texture stays the old one.
  GraphicsDevice::Get().SetRenderTarget(texture);
  State().active = std::move(texture);
}

PixelView RenderTexture::ActiveView() {
  const Ref<RenderTexture>& a = State().active;
  if (a) {
    // SampleView does not allocate, so the buffers are made first; a target not yet drawn to then
    // reads as transparent black. With no active texture, the screen's view is returned.
    a->Create();
    return a->SampleView();
  }
  const Ref<RenderTexture>& screen = ScreenFramebuffer::Get();
  return screen->SampleView();
}

}  // namespace engine
