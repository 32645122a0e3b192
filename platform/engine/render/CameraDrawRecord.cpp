#include "platform/engine/render/CameraDrawRecord.h"

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CameraDrawSteps.h"
#include "platform/engine/render/Texture.h"

namespace engine::internal {

namespace {

CameraDrawRecord* gWatching = nullptr;
bool gSkippingAllowed = false;

std::array<float, 16> Elements(const Matrix4x4& m) {
  std::array<float, 16> out{};
  for (int i = 0; i < 16; ++i) out[static_cast<std::size_t>(i)] = m[i];
  return out;
}

}  // namespace

CameraDrawSettings CameraDrawSettings::Of(const Camera& camera, const RenderTexture& target) {
  CameraDrawSettings s;
  s.target = &target;
  s.targetWidth = target.width();
  s.targetHeight = target.height();
  const Rect r = camera.pixelRect();
  s.pixelRect = {r.x, r.y, r.width, r.height};
  s.worldToCamera = Elements(camera.worldToCameraMatrix());
  s.projection = Elements(camera.projectionMatrix());
  const Color bg = camera.backgroundColor();
  s.background = {bg.r, bg.g, bg.b, bg.a};
  s.clearFlags = static_cast<int>(camera.clearFlags());
  s.cullingMask = camera.cullingMask();
  s.drawsGizmos = camera.drawGizmos();
  s.opaqueMessages = !RenderObjectStamp(s.messages);
  return s;
}

void CameraDrawSettings::AddPass(const void* pass, int event, bool stable, std::uint64_t stamp) {
  if (!stable || passCount == kMaxPasses) {
    opaquePasses = true;
    return;
  }
  passes[passCount++] = Pass{pass, event, stamp};
}

bool CameraDrawRecord::Unchanged(const CameraDrawSettings& now) const {
  if (!valid_ || everyFrame_ || sampledOverflow_ || now.opaquePasses || now.opaqueMessages || now.drawsGizmos) {
    return false;
  }
  if (revision_ != SceneRevision::current() || !(settings_ == now)) return false;
  const std::shared_ptr<RenderTexture> target = target_.lock();
  if (!target || target->IsDestroyed() || target.get() != now.target || target->contentVersion() != targetVersion_) {
    return false;
  }
  for (std::size_t i = 0; i < sampledCount_; ++i) {
    const std::shared_ptr<Texture> texture = sampled_[i].texture.lock();
    if (!texture || texture->IsDestroyed() || texture->contentVersion() != sampled_[i].version) return false;
  }
  return true;
}

CameraDrawRecord::~CameraDrawRecord() { Forget(); }

void CameraDrawRecord::BeginDraw() {
  valid_ = false;
  for (std::size_t i = 0; i < sampledCount_; ++i) sampled_[i].texture.reset();
  sampledCount_ = 0;
  sampledOverflow_ = false;
  revision_ = SceneRevision::current();
  beganAt_ = Texture::latestContentVersion();
  outer_ = gWatching;
  gWatching = this;
}

void CameraDrawRecord::EndDraw(const CameraDrawSettings& settings, const Ref<RenderTexture>& target, bool drawsEveryFrame) {
  if (gWatching == this) gWatching = outer_;
  outer_ = nullptr;
  settings_ = settings;
  // Behaviours the drawing sent their first render message are known now: their stamps count
  // from here, so a behaviour added costs one drawing, not two.
  if (settings_.opaqueMessages) settings_.opaqueMessages = !RenderObjectStamp(settings_.messages);
  everyFrame_ = drawsEveryFrame;
  target_ = target.shared();
  targetVersion_ = target ? target->contentVersion() : 0;
  // A change made while it drew (outside the drawing scope: another thread, say) is seen next
  // frame: the revision kept is the one the drawing began at.
  valid_ = static_cast<bool>(target);
}

void CameraDrawRecord::Forget() {
  // Unlinked wherever it sits in the chain of records watching, innermost first.
  if (gWatching == this) {
    gWatching = outer_;
  } else {
    for (CameraDrawRecord* r = gWatching; r != nullptr; r = r->outer_) {
      if (r->outer_ == this) {
        r->outer_ = outer_;
        break;
      }
    }
  }
  outer_ = nullptr;
  valid_ = false;
}

void CameraDrawRecord::NoteSampled(const Ref<Texture>& texture) {
  CameraDrawRecord* record = gWatching;
  if (record == nullptr || !texture) return;
  const std::uint64_t version = texture->contentVersion();
  // Drawn during this drawing (an intermediate, a mask, a copy): the drawing's own product.
  if (version > record->beganAt_) return;
  for (std::size_t i = 0; i < record->sampledCount_; ++i) {
    if (record->sampled_[i].texture.lock().get() == texture.get()) return;
  }
  if (record->sampledCount_ == kMaxSampled) {
    record->sampledOverflow_ = true;
    return;
  }
  record->sampled_[record->sampledCount_++] = Sampled{texture.shared(), version};
}

bool CameraSkippingAllowed() { return gSkippingAllowed; }

void SetCameraSkippingAllowed(bool allowed) { gSkippingAllowed = allowed; }

}  // namespace engine::internal
