#pragma once
// What a camera's last drawing depended on, so that the render step can leave a camera whose
// picture would come out the same: its target keeps the pixels it drew.
//
// A drawing depends on
// - the scene (SceneRevision: transforms, objects, renderers, meshes, materials, lights, lines,
//   the shaders' global values);
// - the camera's settings as drawn (CameraDrawSettings: the pipeline's renderer, the target and
//   its size, the pixel rectangle, the matrices, clear flags, background, culling mask) and the
//   passes queued with the stamps of their own settings;
// - the textures it sampled through the graphics device that it did not draw itself (each with
//   its content version when sampled);
// - its target holding what it drew: another drawing into the target (another camera, GL, a
//   command buffer, the GUI pass on the screen) makes the camera draw again.
// A drawing that cannot say what it depends on draws every frame: gizmos, a behaviour with
// render messages of its own (OnRenderObject), a queued pass that gives no stamp, more sampled
// textures or passes than the record holds. Fixed-size, so a frame's checks allocate nothing.
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class Camera;
class Texture;

namespace internal {

// The camera's settings that shape its picture, as exact values (floats compared as written).
struct CameraDrawSettings {
  static constexpr std::size_t kMaxPasses = 8;
  struct Pass {
    const void* pass = nullptr;
    int event = 0;
    std::uint64_t stamp = 0;
    bool operator==(const Pass&) const = default;
  };

  const void* renderer = nullptr;  // what drew it (the pipeline or the scriptable renderer)
  const void* target = nullptr;    // the texture drawn into (the screen's own included)
  int targetWidth = 0;
  int targetHeight = 0;
  std::array<float, 4> pixelRect{};
  std::array<float, 16> worldToCamera{};
  std::array<float, 16> projection{};
  std::array<float, 4> background{};
  int clearFlags = 0;
  std::int32_t cullingMask = 0;
  std::int32_t opaqueMask = -1;
  std::int32_t transparentMask = -1;
  bool drawsGizmos = false;
  std::array<Pass, kMaxPasses> passes{};
  std::size_t passCount = 0;
  // A pass that gives no stamp, or more passes than fit: the drawing cannot be told apart.
  bool opaquePasses = false;
  // The behaviours' render messages (CameraDrawSteps' RenderObjectStamp); opaque when untold.
  std::uint64_t messages = 0;
  bool opaqueMessages = false;

  // The camera's own values and the render messages' stamp (renderer, masks and passes are the
  // pipeline's to add).
  static CameraDrawSettings Of(const Camera& camera, const RenderTexture& target);
  // Adds a queued pass: stable says the pass gave a stamp of its settings.
  void AddPass(const void* pass, int event, bool stable, std::uint64_t stamp);

  bool operator==(const CameraDrawSettings&) const = default;
};

class CameraDrawRecord {
 public:
  static constexpr std::size_t kMaxSampled = 8;

  CameraDrawRecord() = default;
  CameraDrawRecord(const CameraDrawRecord&) = delete;
  CameraDrawRecord& operator=(const CameraDrawRecord&) = delete;
  // A record that goes while it watches (its camera gone mid-drawing) stops watching first.
  ~CameraDrawRecord();

  // True when the render step may leave the camera: it drew before with these settings, can say
  // what it depends on, and none of that changed since.
  bool Unchanged(const CameraDrawSettings& now) const;

  // Around one drawing of the camera: Begin watches the textures the graphics device samples
  // (GraphicsDevice notes them through NoteSampled); End keeps what the drawing depended on.
  // drawsEveryFrame: the drawing had a source the record cannot follow (render messages).
  void BeginDraw();
  void EndDraw(const CameraDrawSettings& settings, const Ref<RenderTexture>& target, bool drawsEveryFrame);
  // A drawing that failed or was cut short: the next frame draws.
  void Forget();

  // The textures the device samples while a record is drawing: one not changed during this
  // drawing (contentVersion at or below the number read when it began) is an input.
  static void NoteSampled(const Ref<Texture>& texture);

 private:
  struct Sampled {
    std::weak_ptr<Texture> texture;
    std::uint64_t version = 0;
  };

  bool valid_ = false;
  bool everyFrame_ = true;
  std::uint64_t revision_ = 0;
  CameraDrawSettings settings_;
  std::weak_ptr<RenderTexture> target_;
  std::uint64_t targetVersion_ = 0;
  std::array<Sampled, kMaxSampled> sampled_;
  std::size_t sampledCount_ = 0;
  bool sampledOverflow_ = false;
  // While drawing: the newest texture version when the drawing began, and the record that was
  // watching before this one (a camera rendered from inside another's drawing).
  std::uint64_t beganAt_ = 0;
  CameraDrawRecord* outer_ = nullptr;
};

// Whether the render step may leave cameras whose inputs did not change (on while it renders
// the frame's cameras; a camera rendered by a direct call always draws).
bool CameraSkippingAllowed();
void SetCameraSkippingAllowed(bool allowed);

}  // namespace internal
}  // namespace engine
