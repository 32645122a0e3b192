// `LiveViewRenderer`: the application root's viewport renderer (IViewportRenderer) over one view's
// renderer component. The live source's items arrive opaque; their types are fixed by the source:
// the camera image is a CameraImageItem, the image information the ObjsFrame it goes with, the
// camera record a CameraIntrinsicsEndpoint and each material an engine::Material. Main thread only.
#pragma once

#include <vector>

#include "app/core/StudioViewObjects.h"
#include "app/core/seams/ViewportSeam.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class LiveViewRenderer final : public IViewportRenderer {
 public:
  explicit LiveViewRenderer(engine::Ref<IViewRenderer> view) : view_(std::move(view)) {}

  // The view's RenderViews with the image and frame (either may be null), the flag as the keypoint
  // switch and the draw steps.
  void RenderViews(const LiveItem& image, const LiveItem& imageInfo, bool flag,
                   const std::vector<DrawStep>& drawSteps) override;
  // The view's SetProjectionMaterial. A missing record or material fails with
  // engine::NullReferenceException.
  void SetProjectionMaterial(const LiveItem& camera, const std::vector<LiveItem>& materials,
                             const engine::Matrix4x4& matrix) override;

 private:
  engine::Ref<IViewRenderer> view_;
  std::vector<engine::Ref<engine::Material>> materials_;
};

}  // namespace appweave
