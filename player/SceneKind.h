// The scenes the player can build, and the scene each page name stands for.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/core/CoreTexts.h"
#include "app/core/ViewTexts.h"

namespace appweave::player {

enum class SceneKind { Studio, Review, AreaSetup, PointCloud, UiGallery, Setup, Start, Stream };
// Every kind, in declaration order.
inline constexpr std::array kSceneKinds{SceneKind::Studio, SceneKind::Review, SceneKind::AreaSetup,
                                        SceneKind::PointCloud, SceneKind::UiGallery, SceneKind::Setup,
                                        SceneKind::Start, SceneKind::Stream};

// A page name that a page reports (PageTracker::SetPage) and the scene that shows it. The page
// presenter loads a scene by the reported name, so every name here is also a scene name.
struct PageScene {
  std::string_view Page;
  SceneKind Scene;
};

// Every page name the application reports. The set-up page picks the stream check, the capture
// area or the studio; the start page hands over to the take library; a sign-out returns to the
// start page (its sign-in section), and so does a service that needs a newer application (the
// start page offers the upgrade); a service that does not answer the point-cloud view goes back
// to the set-up.
inline constexpr std::array kPageScenes{
    PageScene{CoreTexts::kPageSetup, SceneKind::Setup},
    PageScene{CoreTexts::kPageStreamCheck, SceneKind::PointCloud},
    PageScene{CoreTexts::kPageCaptureArea, SceneKind::AreaSetup},
    PageScene{CoreTexts::kPageStudio, SceneKind::Studio},
    PageScene{CoreTexts::kPageLibrary, SceneKind::Review},
    PageScene{CoreTexts::kPageSignIn, SceneKind::Start},
    PageScene{CoreTexts::kPageUpdate, SceneKind::Start},
    PageScene{ViewTexts::kFailurePage, SceneKind::Setup},
};

// "studio", "review", "area", "pointcloud", "ui-gallery", "setup", "start" or "stream"; none for another text.
std::optional<SceneKind> SceneKindNamed(std::string_view name);
// The name SceneKindNamed reads.
std::string_view SceneKindName(SceneKind kind);
// The scene of a page name of kPageScenes; none for another text.
std::optional<SceneKind> SceneForPage(std::string_view page);
// The page a scene of this kind shows, which is the name it is loaded under however it is asked
// for (so that a page's step bar and the page tracker see their own page): the set-up, stream
// check, capture area, studio and library scenes; none for the others.
std::optional<std::string_view> PageOfScene(SceneKind kind);

}  // namespace appweave::player
