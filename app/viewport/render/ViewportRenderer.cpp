#include "app/viewport/render/ViewportRenderer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/core/AppState.h"
#include "app/core/RendererCommandBuffer.h"
#include "app/tracking/LinkConstants.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "app/viewport/seams/CameraRecordPose.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/TextureFormat.h"

namespace appweave {

namespace {

namespace values = ViewportRenderValues;

const engine::Color kOpaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);

const engine::Ref<engine::RenderTexture>& TargetOf(const engine::Ref<engine::Camera>& camera) {
  const engine::Ref<engine::RenderTexture>& target = camera->targetTexture();
  if (!target) throw engine::NullReferenceException("ViewportRenderer: the render camera has no target texture");
  return target;
}

engine::Ref<engine::Material> CopyNamed(const engine::Ref<engine::Material>& source, std::string_view name) {
  engine::Ref<engine::Material> copy = engine::Material::CreateCopy(*source);
  copy->SetName(std::string(name));
  return copy;
}

}  // namespace

ViewportRenderer::ViewportRenderer() : commands_(std::string(values::kCommandBufferName)) {}

void ViewportRenderer::Start() {
  Camera = gameObject()->GetComponent<engine::Camera>();
  ImageTexture = engine::Texture2D::Create(values::kReferenceWidth, values::kReferenceHeight,
                                           engine::TextureFormat::RGB24, false);
  ImageTexture->SetName(std::string(values::kImageTextureName));
  ImageTexture->SetFilterMode(engine::FilterMode::Bilinear);
  ImageTexture->SetWrapMode(engine::TextureWrapMode::Clamp);
  OverlayMaterial = CopyNamed(OverlayMaterial, values::kOverlayMaterialName);
  ImageMaterial = CopyNamed(ImageMaterial, values::kImageMaterialName);
  UpdateClipPlanes();
}

void ViewportRenderer::OnDestroy() {
  if (ImageTexture) engine::Object::Destroy(ImageTexture);
}

void ViewportRenderer::CheckPicture(const CameraImageItem& image) {
  const FrameBufferLease& picture = image.DecodedImage;
  const std::int64_t width = picture.Width;
  const std::int64_t height = picture.Height;
  const std::uint64_t available = picture.Buffer ? picture.Buffer->size() : 0;
  // Checked in 64 bits before anything is touched: a refused picture leaves the texture (and the
  // view) as they were.
  if (width < 1 || height < 1 || static_cast<std::uint64_t>(width * height) > link_constants::kMaxDecodedPixels ||
      available < static_cast<std::uint64_t>(width * height) * 3) {
    throw std::out_of_range("ViewportRenderer: a camera picture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels with " + std::to_string(available) +
                            " bytes cannot be shown");
  }
}

const engine::ProfilerMarker& ViewportRenderer::UploadMarker() {
  static const engine::ProfilerMarker marker(values::kUploadMarker);
  return marker;
}

void ViewportRenderer::UploadImage(const CameraImageItem& image) {
  const auto profiled = UploadMarker().Auto();
  const FrameBufferLease& picture = image.DecodedImage;
  if (ImageTexture->width() != picture.Width || ImageTexture->height() != picture.Height) {
    ImageTexture->Reinitialize(picture.Width, picture.Height);
  }
  // Rows arrive bottom-up, as the texture keeps them: the picture is uploaded as it is.
  ImageTexture->SetPixelData(*picture.Buffer, 0, 0);
  ImageTexture->Apply(false, false);
}

void ViewportRenderer::RenderViews(const CameraImageItem* image, const link::ObjsFrame* frame, bool drawKeypoints,
                                   std::span<const DrawStep> extraDraws) {
  const engine::Ref<engine::RenderTexture>& target = TargetOf(Camera);
  if (image != nullptr) CheckPicture(*image);
  // Our own image shader's copy is done straight into the target, opaque over every pixel, so the
  // colour needs no clearing first; another shader draws as configured.
  const bool directCopy = image != nullptr && ImageMaterial->shaderName() == values::kImageShader;
  engine::Graphics::SetRenderTarget(target);
  engine::GL::Clear(true, !directCopy, kOpaqueBlack);
  engine::Graphics::SetRenderTarget({});

  if (image != nullptr) {
    UploadImage(*image);
    ImageMaterial->SetFloat(values::kImageOffsetProperty, AppState::RenderParamA);
    ImageMaterial->SetFloat(values::kImageGainProperty, AppState::RenderParamB);
    // The copy runs at once rather than from the command buffer: the order is the same (it
    // precedes every draw step's draws) and a frame without draw steps records nothing.
    if (!directCopy) {
      engine::Graphics::Blit(ImageTexture, target, *ImageMaterial, 0);
    } else if (engine::GL::drawingEnabled()) {
      imageCopy_.Copy(ImageTexture->SampleView(), *target, AppState::RenderParamB, AppState::RenderParamA);
    }
  }

  if (!extraDraws.empty()) {
    const engine::Matrix4x4 view = Camera->worldToCameraMatrix();
    engine::Matrix4x4 projection = engine::GL::GetGPUProjectionMatrix(Camera->projectionMatrix(), true);
    // The device form flips y for drawing into textures on devices whose rows start at the top;
    // the device here applies that flip itself to the GL-form matrices it is given, so the row is
    // turned back (the whole row: an off-centre projection's y offset flips with it).
    if (engine::SystemInfo::graphicsUVStartsAtTop()) {
      for (int c = 0; c < 4; ++c) projection(1, c) = -projection(1, c);
    }
    commands_.Clear();
    commands_.SetRenderTarget(target);
    commands_.SetViewProjectionMatrices(view, projection);
    RendererCommandBuffer steps(commands_);
    for (const DrawStep& step : extraDraws) step(steps);
    engine::Graphics::ExecuteCommandBuffer(commands_);
    // The buffer holds references to what it drew until cleared.
    commands_.Clear();
  }
  engine::Graphics::SetRenderTarget({});

  if (frame != nullptr) {
    const OverlayView overlay{target, ImageTexture->width(), ImageTexture->height(), OverlayMaterial};
    overlays_.DrawObservations(overlay, *frame, drawKeypoints);
  }
}

void ViewportRenderer::SetTarget(std::vector<engine::Vector3> points) {
  Target = std::move(points);
  UpdateClipPlanes();
}

void ViewportRenderer::UpdateClipPlanes() {
  // A renderer whose object was hidden before it started has no camera yet: the target is kept
  // and fitted at its start.
  if (Target.empty() || !Camera) return;
  const engine::Ref<engine::Transform> self = transform();
  float deepest = self->InverseTransformPoint(Target.front()).z;
  for (const engine::Vector3& point : Target) deepest = std::max(deepest, self->InverseTransformPoint(point).z);
  const float far = std::max(std::min(deepest, values::kMaxFarClip), Camera->nearClipPlane() + values::kFarClipMargin);
  Camera->SetFarClipPlane(far);
}

engine::Matrix4x4 ViewportRenderer::WorldToCamera(const CameraIntrinsicsEndpoint& record,
                                                  const engine::Matrix4x4& sceneFromTracking) {
  return CameraRecordPose::MatrixFromPoseFlipped(record) * sceneFromTracking.inverse();
}

engine::Matrix4x4 ViewportRenderer::OffCenterPerspective(float l, float r, float b, float t, float n, float f) {
  // The engine's frustum matrix is exactly this GL-form off-centre perspective.
  return engine::Matrix4x4::Frustum(l, r, b, t, n, f);
}

void ViewportRenderer::PlaceRenderCamera(const CameraIntrinsicsEndpoint& record,
                                         const engine::Matrix4x4& sceneFromTracking) {
  const engine::Matrix4x4 cameraToWorld = WorldToCamera(record, sceneFromTracking).inverse();
  Camera->transform()->SetPosition(cameraToWorld.MultiplyPoint(engine::Vector3::zero));
  UpdateClipPlanes();
  const float n = Camera->nearClipPlane();
  const float f = Camera->farClipPlane();
  const IntrinsicsRecord& k = record.First;
  const float width = static_cast<float>(values::kReferenceWidth);
  const float height = static_cast<float>(values::kReferenceHeight);
  Camera->SetProjectionMatrix(OffCenterPerspective(-k.PrincipalX * n / k.FocalX, (width - k.PrincipalX) * n / k.FocalX,
                                                   -(height - k.PrincipalY) * n / k.FocalY, k.PrincipalY * n / k.FocalY,
                                                   n, f));
}

void ViewportRenderer::SetProjectionMaterial(const CameraIntrinsicsEndpoint& record,
                                             std::span<const engine::Ref<engine::Material>> materials,
                                             const engine::Matrix4x4& sceneFromTracking) {
  const engine::Matrix4x4 worldToCamera = WorldToCamera(record, sceneFromTracking);
  const IntrinsicsRecord& k = record.First;
  for (const engine::Ref<engine::Material>& material : materials) {
    material->SetMatrix(values::kWorldToCameraProperty, worldToCamera);
    material->SetVector(values::kFocalLengthProperty, engine::Vector4(k.FocalX, k.FocalY, 0.0f, 0.0f));
    material->SetVector(values::kPrincipalPointProperty, engine::Vector4(k.PrincipalX, k.PrincipalY, 0.0f, 0.0f));
    material->SetVector(values::kImageSizeProperty,
                        engine::Vector4(static_cast<float>(values::kReferenceWidth),
                                        static_cast<float>(values::kReferenceHeight), 0.0f, 0.0f));
  }
}

}  // namespace appweave
