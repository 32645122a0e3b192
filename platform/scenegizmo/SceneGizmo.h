// An orientation gizmo drawn into a render texture: a centre cube and six axis arms with end
// discs, turned as the world's axes appear to a reference camera, so that an element showing the
// texture as its background mirrors that camera. Parts are numbered 0 the centre, 1 +X, 2 -X,
// 3 -Y, 4 +Y, 5 +Z, 6 -Z; PartAt tells which part lies under a point of the texture (u, v in 0..1,
// origin lower left): the centre first, then the arm nearest the viewer; Highlight lights the
// part under a point (a point outside the gizmo lights none).
//
// Without a reference the engine's main camera is mirrored; the texture is cleared with the
// reference camera's background colour and the camera's culling mask is kept for the caller.
// The texture is drawn by the rasteriser in LateUpdate whenever the view or the highlight
// changed (or with Render). Main thread only.
#pragma once

#include <array>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderTexture.h"

namespace scenegizmo {

class SceneGizmo : public engine::MonoBehaviour {
 public:
  static constexpr int kPartCount = 7;
  static constexpr int kNoPart = -1;
  static constexpr int kTextureSize = 128;

  // The transform whose rotation the gizmo mirrors (its camera's settings are copied).
  void SetReferenceCamera(engine::Ref<engine::Transform> reference);
  const engine::Ref<engine::RenderTexture>& renderTexture();
  // The part under (u, v), the one nearest the viewer when several overlap; -1 for none.
  int PartAt(float u, float v) const;
  void Highlight(float u, float v);
  int highlighted() const { return highlighted_; }
  // Draws the gizmo into the texture now.
  void Render();
  engine::Color clearColor() const { return clearColor_; }
  std::int32_t cullingMask() const { return cullingMask_; }

  // Where part p's disc is drawn (u, v) and how near the viewer it is (larger: nearer).
  struct Placement {
    engine::Vector2 centre;
    float radius = 0.0f;
    float nearness = 0.0f;
  };
  std::array<Placement, kPartCount> Placements() const;

 protected:
  void LateUpdate() override;

 private:
  engine::Quaternion ViewRotation() const;
  void CopyCameraSettings();

  engine::Ref<engine::Transform> reference_;
  engine::Ref<engine::RenderTexture> texture_;
  engine::Ref<engine::Material> material_;
  engine::Color clearColor_{0, 0, 0, 0};
  std::int32_t cullingMask_ = -1;
  int highlighted_ = kNoPart;
  int drawnHighlight_ = kNoPart - 1;
  engine::Quaternion drawnRotation_{0, 0, 0, 0};
};

}  // namespace scenegizmo
