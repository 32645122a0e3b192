// The view rendering's scene parts as the scenes are given them, built in code: a view renderer
// with its render camera, texture, materials and frame lines; the contact marker pair with its
// marker template; and the skeleton overlays (bone overlay, silhouette drawer and raw pose drawer)
// with their materials, mask textures and mesh. Values in ViewportRenderValues.h. Each creates
// new objects at the scene root; the components start with the next frame. Main thread only.
#pragma once

#include <string>

#include "app/viewport/render/BoneOverlay.h"
#include "app/viewport/render/LineGroup.h"
#include "app/viewport/render/PairMarker.h"
#include "app/viewport/render/ViewportRenderer.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Camera.h"

namespace appweave::ViewRenderTemplates {

// A view renderer on a new object: a render camera drawing into a new 1440 x 1080 texture and
// clearing only depth (the scene draws over the picture), the overlay and image materials, and
// (withFrameLines) frame lines following the render camera.
engine::Ref<ViewportRenderer> CreateViewRenderer(const std::string& name, bool withFrameLines);
// Frame lines on a new object following camera, copied from a hidden line template under it.
engine::Ref<LineGroup> CreateFrameLines(const engine::Ref<engine::Camera>& camera);
// A marker pair on a new object with a hidden flat marker template under it.
engine::Ref<PairMarker> CreatePairMarker(const std::string& name);
// A new object with a bone overlay feeding a silhouette skeleton drawer, and a raw pose drawer.
engine::Ref<BoneOverlay> CreateSkeletonOverlays(const std::string& name);

}  // namespace appweave::ViewRenderTemplates
