#include "player/SceneKind.h"

namespace appweave::player {

std::optional<SceneKind> SceneKindNamed(std::string_view name) {
  for (const SceneKind kind : kSceneKinds) {
    if (name == SceneKindName(kind)) return kind;
  }
  return std::nullopt;
}

std::string_view SceneKindName(SceneKind kind) {
  switch (kind) {
    case SceneKind::Studio: return "studio";
    case SceneKind::Review: return "review";
    case SceneKind::AreaSetup: return "area";
    case SceneKind::PointCloud: return "pointcloud";
    case SceneKind::UiGallery: return "ui-gallery";
    case SceneKind::Setup: return "setup";
    case SceneKind::Start: return "start";
    case SceneKind::Stream: return "stream";
  }
  return "studio";
}

}  // namespace appweave::player
