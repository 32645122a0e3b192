// The scenes the player can build.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace appweave::player {

enum class SceneKind { Studio, Review, AreaSetup, PointCloud, UiGallery, Setup, Start, Stream };
// Every kind, in declaration order.
inline constexpr std::array kSceneKinds{SceneKind::Studio, SceneKind::Review, SceneKind::AreaSetup,
                                        SceneKind::PointCloud, SceneKind::UiGallery, SceneKind::Setup,
                                        SceneKind::Start, SceneKind::Stream};

// "studio", "review", "area", "pointcloud", "ui-gallery", "setup", "start" or "stream"; none for another text.
std::optional<SceneKind> SceneKindNamed(std::string_view name);
// The name SceneKindNamed reads.
std::string_view SceneKindName(SceneKind kind);

}  // namespace appweave::player
