// The scenes the player can build.
#pragma once

#include <optional>
#include <string_view>

namespace appweave::player {

enum class SceneKind { Studio, Review, AreaSetup, PointCloud, UiGallery, Setup };

// "studio", "review", "area", "pointcloud", "ui-gallery" or "setup"; none for another text.
std::optional<SceneKind> SceneKindNamed(std::string_view name);
// The name SceneKindNamed reads.
std::string_view SceneKindName(SceneKind kind);

}  // namespace appweave::player
