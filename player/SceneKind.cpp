/*
 * Translates between scene kinds, scene names and page names by switches one way and by scans of
 * the header's tables the other. The two page mappings are not inverses: several page names can
 * lead to one scene, and some scenes have no page.
 */
#include "player/SceneKind.h"

namespace appweave::player {

std::optional<SceneKind> SceneKindNamed(std::string_view name) {
  for (const SceneKind kind : kSceneKinds) {
    // Comparing with SceneKindName keeps one spelling for both directions; the match is exact, so
    // "Studio" gives none.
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

namespace appweave::player {

std::optional<std::string_view> PageOfScene(SceneKind kind) {
  switch (kind) {
    case SceneKind::Setup: return CoreTexts::kPageSetup;
    case SceneKind::PointCloud: return CoreTexts::kPageStreamCheck;
    case SceneKind::AreaSetup: return CoreTexts::kPageCaptureArea;
    case SceneKind::Studio: return CoreTexts::kPageStudio;
    case SceneKind::Review: return CoreTexts::kPageLibrary;
    // SceneForPage leads the sign-in and update pages to Start, but Start names neither of them
    // back.
    case SceneKind::UiGallery:
    case SceneKind::Start:
    case SceneKind::Stream: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<SceneKind> SceneForPage(std::string_view page) {
  for (const PageScene& entry : kPageScenes) {
    if (entry.Page == page) return entry.Scene;
  }
  return std::nullopt;
}

}  // namespace appweave::player
