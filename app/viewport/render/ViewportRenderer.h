// `ViewportRenderer`: the component behind one camera view, on the game object of the view's
// render camera (whose target texture is the view's texture). Every frame its caller hands it the
// newest camera picture and object frame: it clears the view to opaque black, uploads the picture
// into a texture of its own, copies it into the view through `ImageMaterial` (gain and offset
// from AppState::RenderParamB and RenderParamA), runs the caller's draw steps with a command buffer
// set to the view's target and the camera's matrices, and draws the frame's 2D observations on
// top (ObservationOverlays). It can also put its camera at a tracked camera's calibrated pose with
// the matching off-centre projection, load that calibration into materials, and fit the far clip
// plane to a list of target points.
//
// Start-up takes the camera of the same object, creates `ImageTexture` (1440 x 1080 RGB, bilinear,
// clamped; owned, destroyed with the component) and replaces both materials by copies of their
// own. Main thread only: immediate drawing and render targets act on the one graphics device.
#pragma once

#include <span>
#include <vector>

#include "app/core/StudioViewObjects.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ServiceEndpoints.h"
#include "app/viewport/render/CameraImageCopy.h"
#include "app/viewport/render/ObservationOverlays.h"
#include "platform/engine/runtime/ProfilerMarker.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CommandBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave {

class ViewportRenderer : public IViewRenderer {
 public:
  ViewportRenderer();
  ViewportRenderer(const ViewportRenderer&) = delete;
  ViewportRenderer& operator=(const ViewportRenderer&) = delete;

  // The render camera (taken from this object at start-up).
  engine::Ref<engine::Camera> Camera;
  // Receives the camera picture; reinitialised only when a picture of another size arrives.
  engine::Ref<engine::Texture2D> ImageTexture;
  // Brackets each picture's upload (count and time for the profiler).
  static const engine::ProfilerMarker& UploadMarker();
  // Pass 0 draws the observation overlays (normalised device coordinates, vertex colour, alpha).
  engine::Ref<engine::Material> OverlayMaterial;
  // Copies the picture into the view.
  engine::Ref<engine::Material> ImageMaterial;
  // World points the far clip plane is fitted to; may be empty.
  std::vector<engine::Vector3> Target;

  // One frame of the view (see above); image and frame may be null. A picture with no pixels, a
  // side below 1, more pixels than the intake decodes or fewer bytes than 3 a pixel is refused
  // with std::out_of_range before anything changes (the texture keeps its picture). A missing
  // camera, camera target texture or material fails with engine::NullReferenceException.
  void RenderViews(const CameraImageItem* image, const link::ObjsFrame* frame, bool drawKeypoints,
                   std::span<const DrawStep> extraDraws) override;
  // Stores points and refits the far clip plane.
  void SetTarget(std::vector<engine::Vector3> points) override;
  // Far clip = max(min(d, 4), near + 0.5) with d the largest z of the target points in this
  // object's local space; nothing without target points. The near plane is kept.
  void UpdateClipPlanes();
  // Moves the camera to the record's position in the scene (its rotation is kept), refits the far
  // plane and sets the off-centre projection of the record's intrinsics for the 1440 x 1080
  // reference image. A missing camera fails with engine::NullReferenceException.
  void PlaceRenderCamera(const CameraIntrinsicsEndpoint& record, const engine::Matrix4x4& sceneFromTracking) override;
  // Sets on every material, in order: the world-to-camera matrix, (fx, fy, 0, 0), (cx, cy, 0, 0)
  // and (1440, 1080, 0, 0). A missing material fails with engine::NullReferenceException.
  void SetProjectionMaterial(const CameraIntrinsicsEndpoint& record,
                             std::span<const engine::Ref<engine::Material>> materials,
                             const engine::Matrix4x4& sceneFromTracking) override;

  // The record's world-to-camera matrix: its pose (CameraRecordPose) x inverse(sceneFromTracking).
  static engine::Matrix4x4 WorldToCamera(const CameraIntrinsicsEndpoint& record,
                                         const engine::Matrix4x4& sceneFromTracking);
  // The GL-form perspective of the near-plane rectangle l..r, b..t at near n, far f.
  static engine::Matrix4x4 OffCenterPerspective(float l, float r, float b, float t, float n, float f);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  static void CheckPicture(const CameraImageItem& image);
  void UploadImage(const CameraImageItem& image);

  engine::CommandBuffer commands_;
  CameraImageCopy imageCopy_;
  ObservationOverlays overlays_;
};

}  // namespace appweave
