// The capture-area set-up view: engine messages, the per-frame work, the point-cloud draw and the
// framing of the cameras and the floor plane. The start-up routine is in
// AreaSetupViewControllerStartup.cpp, the mode and alignment routines in
// AreaSetupViewControllerRoutines.cpp.
#include "app/core/AreaSetupViewController.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/core/AppState.h"
#include "app/core/LiveFrameIntake.h"
#include "app/core/ViewTexts.h"
#include "app/foundation/NamedColorTable.h"
#include "app/foundation/TransformUtil.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Time.h"

namespace appweave {
namespace {

// The floor rectangle around an outline (engine frame, metres).
struct FloorBounds {
  // The limits start inverted, so the first point sets all four sides. With no points they stay
  // inverted, so callers must check the count first.
  float minX = std::numeric_limits<float>::max();
  float maxX = std::numeric_limits<float>::lowest();
  float minZ = std::numeric_limits<float>::max();
  float maxZ = std::numeric_limits<float>::lowest();
  float CentreX() const { return (minX + maxX) * 0.5f; }
  float CentreZ() const { return (minZ + maxZ) * 0.5f; }
};

FloorBounds BoundsOf(std::span<const engine::Vector3> points) {
  FloorBounds b;
  for (const engine::Vector3& p : points) {
    b.minX = std::min(b.minX, p.x);
    b.maxX = std::max(b.maxX, p.x);
    b.minZ = std::min(b.minZ, p.z);
    b.maxZ = std::max(b.maxZ, p.z);
  }
  return b;
}

// Both cameras show a band this high (metres) around floor height across the whole area.
constexpr float kBandHeight = 0.4f;
constexpr float kCameraMargin = 0.1f;  // metres outside the area
constexpr float kNearClip = 0.01f;
constexpr std::size_t kMinOutlinePoints = 4;
constexpr float kFreshSeconds = 1.0f;
constexpr float kHighlightLift = 0.2f;

void PlaceFloorCamera(ViewCamera& camera, float aspect, engine::Vector3 position, engine::Vector3 target,
                      float farClip) {
  camera.Orthographic = true;
  camera.Aspect = aspect;
  // Half the visible height: 0.4 m gives 0.2, so the view reaches 0.2 m above and below the
  // camera.
  camera.OrthographicSize = kBandHeight * 0.5f;
  camera.transform()->SetPosition(position);
  camera.transform()->LookAt(target);
  camera.NearClip = kNearClip;
  camera.FarClip = farClip;
}

// Adds 0.2 to red, green and blue without clamping here; alpha is kept.
engine::Color Lifted(engine::Color c) { return engine::Color(c.r + kHighlightLift, c.g + kHighlightLift, c.b + kHighlightLift, c.a); }

}  // namespace

void AreaSetupViewController::Awake() {
  // Does nothing when a workspace is already current, so this view can also be the first scene to
  // run.
  AppState::LoadOrCreateWorkspace();
  AppState::NavigationState.First = true;
  AppState::NavigationState.Second = false;
}

void AreaSetupViewController::Start() { StartCoroutine(StartupRoutine(SelfAs<AreaSetupViewController>())); }

void AreaSetupViewController::Update() {
  // The steps below use Service, Renderer, PointCloud and Outline without checking them, so these
  // must be assigned before Running is set.
  if (!Running) return;
  TakeNewestFrame();
  TakeNewestPointCloud();
  TakeNewestImage();
  // This step and the next run on every active frame, even when no stream delivered, so changes to
  // the outline, ViewMode or the service pose show without a notification.
  ApplyOutlineShading();
  ApplyServiceCamera();
  RuntimeStats::IncrementCounter(ViewTexts::kFrameCounter);
}

void AreaSetupViewController::TakeNewestFrame() {
  std::shared_ptr<const link::ObjsFrame> frame = LiveFrameIntake::TakeNewestObjects(Service->Host());
  if (!frame) return;
  // Hidden markers skip the sync, but the frame and its stamp are still stored, since HasFreshData
  // judges the stream and not what is drawn. The sync must come before the move, which empties
  // frame.
  if (TransformUtil::IsActive(Markers)) Markers->SyncMarkers(*frame);
  LatestFrame = std::move(frame);
  FrameStamp = engine::Time::time();
}

void AreaSetupViewController::TakeNewestPointCloud() {
  AuxStreamSubscriber* subscriber = Service->Host().AuxStream();
  std::optional<link::PointCloudFrame> cloud;
  // Without a new message the old stamp stays and ages, which is how HasFreshData notices a
  // stalled stream.
  if (subscriber == nullptr || !subscriber->TryGetLatest(cloud)) return;
  if (TransformUtil::IsActive(PointCloud)) PointCloud->SetPoints(*cloud);
  const float now = engine::Time::time();
  LiveFrameIntake::NotePointFrame(PointCloudTimes, now);
  PointCloudStamp = now;
}

void AreaSetupViewController::TakeNewestImage() {
  CameraImageSubscriber* subscriber = Service->Host().CameraImages();
  std::optional<CameraImageItem> image;
  // Without a new image nothing is rendered here, so the point cloud drawn over it also refreshes
  // at the pace of the camera images.
  if (subscriber == nullptr || !subscriber->TryGetLatest(image)) return;
  // One draw callback: the point cloud over the camera image.
  const DrawStep steps[] = {[this](ICommandBuffer& commands) { DrawPointCloud(commands); }};
  Renderer->RenderViews(&*image, nullptr, AppState::LiveViewFlag, steps);
}

void AreaSetupViewController::ApplyOutlineShading() {
  const std::vector<engine::Vector3> points = Outline->GetPoints();
  engine::Color colourA = NamedColorTable::Colors()[24];
  engine::Color colourB = NamedColorTable::Colors()[20];
  // These alphas hold for every mode except 1, which lightens both colours and passes 0.25 for
  // each.
  float alphaA = 1.0f;
  float alphaB = 0.0f;
  if (ViewMode == 1) {
    colourA = Lifted(colourA);
    colourB = Lifted(colourB);
    TransformUtil::Show(Renderer);
    alphaA = 0.25f;
    alphaB = 0.25f;
  } else if (ViewMode == 0) {
    // Mode 0 hides the renderer; any other mode leaves its visibility as it is.
    TransformUtil::Hide(Renderer);
  }
  const std::array<engine::Ref<engine::Material>, 1> materials{PointCloud->Material};
  SceneVisualSetup::ApplyShaderProperties(points, materials, Outline->GetHeight(), colourA, colourB, alphaA, alphaB);
}

void AreaSetupViewController::ApplyServiceCamera() {
  ServiceHost& host = Service->Host();
  // One pose feeds both calls below, so the projection onto the points and the render camera stay
  // aligned.
  const engine::Matrix4x4 pose = ServicePoseMath::MatrixFromPose(host.Transform());
  const std::array<engine::Ref<engine::Material>, 1> materials{PointCloud->Material};
  Renderer->SetProjectionMaterial(host.CameraIntrinsics(), materials, pose);
  Renderer->PlaceRenderCamera(host.CameraIntrinsics(), pose);
}

void AreaSetupViewController::OnDestroy() {
  // Service may still be unset if the view is destroyed early. Each stream is then checked
  // separately, so one that is absent does not keep the others running.
  if (!Service) return;
  ServiceHost& host = Service->Host();
  if (host.AuxStream() != nullptr) host.AuxStream()->Stop();
  if (host.CameraImages() != nullptr) host.CameraImages()->Stop();
  if (host.ObjectFrames() != nullptr) host.ObjectFrames()->Stop();
}

bool AreaSetupViewController::HasFreshData() const {
  const float now = engine::Time::time();
  // Both streams must be younger than one second; camera images do not count. At 10.0 s, stamps of
  // 9.5 and 9.0 give false, because 9.0 + 1 is not greater than 10.0.
  return now < FrameStamp + kFreshSeconds && PointCloudStamp + kFreshSeconds > now;
}

void AreaSetupViewController::DrawPointCloud(ICommandBuffer& commands) {
  if (!TransformUtil::IsActive(PointCloud)) return;
  // Identity matrices stand in when the point cloud has no camera, leaving only the model matrix
  // in effect.
  engine::Matrix4x4 projection = engine::Matrix4x4::identity;
  engine::Matrix4x4 view = engine::Matrix4x4::identity;
  if (PointCloud->Camera) {
    projection = PointCloud->Camera->ProjectionMatrix();
    view = PointCloud->Camera->WorldToCameraMatrix();
  }
  // The model matrix comes from this controller's transform, not from the point cloud's. The
  // product below applies it first, then the view, then the projection.
  const engine::Matrix4x4 model = TransformUtil::WorldTrsMatrix(transform(), false);
  PointCloud->AddDraw(commands, projection * view * model);
}

// Each camera stands 0.1 m outside one side and sees 0.1 m past the opposite one. For x from -2 to
// 2 and z from -1 to 2, the front camera is at (0, 0, 2.1) with aspect 4 / 0.4 = 10 and far clip
// 3.2; the side camera is at (2.1, 0, 0.5) with aspect 7.5 and far clip 4.2.
void AreaSetupViewController::FrameCameras(std::span<const engine::Vector3> points) {
  if (points.size() < kMinOutlinePoints) return;
  const FloorBounds b = BoundsOf(points);
  const float cx = b.CentreX();
  const float cz = b.CentreZ();
  const engine::Vector3 target(cx, 0.0f, cz);
  PlaceFloorCamera(*FrontCamera, (b.maxX - b.minX) / kBandHeight, engine::Vector3(cx, 0.0f, b.maxZ + kCameraMargin),
                   target, (b.maxZ - b.minZ) + 2.0f * kCameraMargin);
  PlaceFloorCamera(*SideCamera, (b.maxZ - b.minZ) / kBandHeight, engine::Vector3(b.maxX + kCameraMargin, 0.0f, cz),
                   target, (b.maxX - b.minX) + 2.0f * kCameraMargin);
}

// Moves and stretches the plane in x and z only; its height and y scale are read back and kept.
// The extents become the local scale directly, so a 4 m by 3 m area gives x 4 and z 3.
void AreaSetupViewController::FramePlane(std::span<const engine::Vector3> points) {
  if (points.size() < kMinOutlinePoints) return;
  const FloorBounds b = BoundsOf(points);
  const engine::Ref<engine::Transform> plane = FloorPlane->transform();
  const engine::Vector3 position = plane->position();
  plane->SetPosition(engine::Vector3(b.CentreX(), position.y, b.CentreZ()));
  const engine::Vector3 scale = plane->localScale();
  plane->SetLocalScale(engine::Vector3(b.maxX - b.minX, scale.y, b.maxZ - b.minZ));
}

// Both calls check the point count themselves, so a short outline leaves cameras and plane as they
// were.
void AreaSetupViewController::FrameToOutline(std::span<const engine::Vector3> points) {
  FrameCameras(points);
  FramePlane(points);
}

}  // namespace appweave
