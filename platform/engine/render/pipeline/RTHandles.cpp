/*
 * Makes, wraps, resizes and releases the textures behind RTHandle objects. The Alloc overloads
 * that make a texture end in RTHandleAllocation::Make, which marks the handle as owner; the
 * wrapping ones leave it unowned, and Release destroys by that mark. Scaled handles are also
 * listed in the one HandleSystem, so that a change of the reference size can find them and remake
 * their textures in place.
 */
#include "platform/engine/render/pipeline/RTHandles.h"

#include <algorithm>
#include <vector>

#include "platform/engine/math/Mathf.h"

namespace engine {

namespace {

// The list holds weak pointers, so being listed does not keep a scaled handle alive.
struct HandleSystem {
  Vector2Int maxSize{1, 1};
  std::vector<std::weak_ptr<RTHandle>> scaled;
};

HandleSystem& System() {
  // The one handle system of the render pipeline (main thread only).
  static HandleSystem system;
  return system;
}

// Each side is at least 1: scale 0.5 of 1280 gives 640, while 0.25 of the initial size 1 rounds to
// 0 and is raised to 1.
Vector2Int ScaledSize(Vector2 scale, Vector2Int reference) {
  return {std::max(1, Mathf::RoundToInt(scale.x * static_cast<float>(reference.x))),
          std::max(1, Mathf::RoundToInt(scale.y * static_cast<float>(reference.y)))};
}

}  // namespace

Ref<Texture> RTHandle::texture() const {
  if (rt_.get() != nullptr) return rt_;
  return external_;
}

Vector2Int RTHandle::referenceSize() const {
  const Ref<Texture> t = texture();
  return t ? Vector2Int(t->width(), t->height()) : Vector2Int(0, 0);
}

void RTHandle::Release() {
  // Only an owned texture is destroyed, and this must come before the references are dropped. A
  // second call finds owned_ false and nothing left to drop.
  if (owned_ && rt_) Object::DestroyImmediate(rt_);
  rt_.reset();
  external_.reset();
  owned_ = false;
}

// Makes the owned texture of handle at a size (the old one, if any, destroyed first).
class RTHandleAllocation {
 public:
  // The RTHandle object stays the same, so whoever shares it sees the new texture; the old
  // contents are not copied over.
  static void Make(RTHandle& h, int width, int height) {
    if (h.owned_ && h.rt_) Object::DestroyImmediate(h.rt_);
    Ref<RenderTexture> rt = RenderTexture::Create(width, height, h.depthBits_, h.format_);
    rt->SetName(h.name_);
    rt->SetFilterMode(h.filter_);
    rt->SetWrapMode(h.wrap_);
    rt->Create();
    h.rt_ = std::move(rt);
    h.owned_ = true;
  }
};

std::shared_ptr<RTHandle> RTHandles::Alloc(const Ref<RenderTexture>& texture) {
  // The constructor is private and open to friends only, so std::make_shared could not call it.
  std::shared_ptr<RTHandle> h(new RTHandle());
  h->rt_ = texture;
  if (texture) h->name_ = texture->name();
  return h;
}

std::shared_ptr<RTHandle> RTHandles::Alloc(const Ref<Texture>& texture) {
  std::shared_ptr<RTHandle> h(new RTHandle());
  h->external_ = texture;
  if (texture) h->name_ = texture->name();
  return h;
}

std::shared_ptr<RTHandle> RTHandles::Alloc(int width, int height, int depthBufferBits, RenderTextureFormat colorFormat,
                                           FilterMode filterMode, TextureWrapMode wrapMode, std::string name) {
  std::shared_ptr<RTHandle> h(new RTHandle());
  h->name_ = std::move(name);
  h->depthBits_ = depthBufferBits;
  h->format_ = colorFormat;
  h->filter_ = filterMode;
  h->wrap_ = wrapMode;
  RTHandleAllocation::Make(*h, width, height);
  return h;
}

std::shared_ptr<RTHandle> RTHandles::Alloc(const RenderTextureDescriptor& descriptor, FilterMode filterMode,
                                           TextureWrapMode wrapMode, std::string name) {
  return Alloc(descriptor.width, descriptor.height, descriptor.depthBufferBits, descriptor.colorFormat, filterMode, wrapMode,
               std::move(name));
}

std::shared_ptr<RTHandle> RTHandles::Alloc(Vector2 scaleFactor, int depthBufferBits, RenderTextureFormat colorFormat,
                                           FilterMode filterMode, TextureWrapMode wrapMode, std::string name) {
  const Vector2Int size = ScaledSize(scaleFactor, System().maxSize);
  std::shared_ptr<RTHandle> h = Alloc(size.x, size.y, depthBufferBits, colorFormat, filterMode, wrapMode, std::move(name));
  h->useScaling_ = true;
  h->scaleFactor_ = scaleFactor;
  auto& scaled = System().scaled;
  // Entries of handles that no longer exist are dropped here, on each scaled allocation, which
  // keeps the list from growing without end.
  scaled.erase(std::remove_if(scaled.begin(), scaled.end(), [](const auto& w) { return w.expired(); }), scaled.end());
  scaled.push_back(h);
  return h;
}

void RTHandles::Release(const std::shared_ptr<RTHandle>& handle) {
  if (handle) handle->Release();
}

void RTHandles::SetReferenceSize(int width, int height) {
  // Each side grows on its own: 800 × 600 followed by 640 × 700 gives 800 × 700.
  const Vector2Int current = System().maxSize;
  ResetReferenceSize(std::max(current.x, width), std::max(current.y, height));
}

void RTHandles::ResetReferenceSize(int width, int height) {
  HandleSystem& s = System();
  const Vector2Int size(std::max(1, width), std::max(1, height));
  if (size == s.maxSize) return;
  s.maxSize = size;
  for (const auto& weak : s.scaled) {
    const std::shared_ptr<RTHandle> h = weak.lock();
    // A released handle may still be shared and so still be listed; without this test it would be
    // given a new texture.
    if (!h || !h->rt()) continue;  // released
    const Vector2Int scaledSize = ScaledSize(h->scaleFactor(), size);
    // A handle whose rounded size stays the same keeps its texture and contents: at scale 0.1,
    // widths 1000 and 1004 both give 100.
    if (scaledSize != h->referenceSize()) RTHandleAllocation::Make(*h, scaledSize.x, scaledSize.y);
  }
}

Vector2Int RTHandles::maxSize() { return System().maxSize; }

}  // namespace engine
