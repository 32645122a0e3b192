/*
 * Unwraps opaque live items into the concrete types the view's renderer takes and forwards both
 * calls to it. The casts are unchecked, so each item must really hold the type its parameter
 * stands for.
 */
#include "app/viewport/render/LiveViewRenderer.h"

#include <memory>

#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ServiceEndpoints.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Material.h"

namespace appweave {

void LiveViewRenderer::RenderViews(const LiveItem& image, const LiveItem& imageInfo, bool flag,
                                   const std::vector<DrawStep>& drawSteps) {
  view_->RenderViews(static_cast<const CameraImageItem*>(image.get()), static_cast<const link::ObjsFrame*>(imageInfo.get()),
                     flag, drawSteps);
}

void LiveViewRenderer::SetProjectionMaterial(const LiveItem& camera, const std::vector<LiveItem>& materials,
                                             const engine::Matrix4x4& matrix) {
  if (!camera) throw engine::NullReferenceException("LiveViewRenderer: the camera record is missing");
  materials_.clear();
  for (const LiveItem& item : materials) {
    materials_.emplace_back(std::const_pointer_cast<engine::Material>(std::static_pointer_cast<const engine::Material>(item)));
  }
  view_->SetProjectionMaterial(*static_cast<const CameraIntrinsicsEndpoint*>(camera.get()), materials_, matrix);
  // Releases the materials once the view has been called, while the vector keeps its capacity. The
  // clear before the loop also drops whatever a call that threw left behind.
  materials_.clear();
}

}  // namespace appweave
