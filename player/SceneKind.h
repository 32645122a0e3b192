// The scenes the player can build.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace appweave::player {

enum class SceneKind { Studio, Review, AreaSetup, PointCloud, UiGallery, Setup, Start };
// Every kind, in declaration order.
inline constexpr std::array kSceneKinds{SceneKind::Studio, SceneKind::Review, SceneKind::AreaSetup,
                                        SceneKind::PointCloud, SceneKind::UiGallery, SceneKind::Setup,
                                        SceneKind::Start};

// "studio", "review", "area", "pointcloud", "ui-gallery", "setup" or "start"; none for another text.
std::optional<SceneKind> SceneKindNamed(std::string_view name);
// The name SceneKindNamed reads.
std::string_view SceneKindName(SceneKind kind);

}  // namespace appweave::player
