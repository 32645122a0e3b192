#include "player/SceneKind.h"

namespace appweave::player {

std::optional<SceneKind> SceneKindNamed(std::string_view name) {
  if (name == "studio") return SceneKind::Studio;
  if (name == "review") return SceneKind::Review;
  if (name == "area") return SceneKind::AreaSetup;
  if (name == "pointcloud") return SceneKind::PointCloud;
  return std::nullopt;
}

}  // namespace appweave::player
