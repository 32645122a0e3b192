// `StudioOverlayLines`: the studio opening's eleven overlay line sets over its two views, made once
// at the opening and destroyed at its close. Each set lies under its view's avatar root, on that
// view's camera (whose overlay line width it draws with), in one of the studio's two line colours.
// The state object's overlay visibility shows and hides them by role; the limb trails draw into the
// two trail sets at three times the view's line width.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "app/viewport/overlays/PolylineSet.h"
#include "platform/engine/math/Color.h"

namespace appweave {

struct OverlayVisibility;
class StudioViewportCamera;

class StudioOverlayLines {
 public:
  static constexpr std::size_t kCount = 11;
  // The trails' width as a multiple of the view's overlay line width.
  static constexpr float kTrailWidthFactor = 3.0f;
  enum class View { Joint, Preview };
  enum class Colour { A, B };
  // One line set: its view, its colour and the overlay roles that show it (any of them).
  struct Slot {
    View view;
    Colour colour;
    std::vector<bool OverlayVisibility::*> roles;
  };
  // The eleven sets in the order they are made.
  static const std::array<Slot, kCount>& Slots();
  // Indices of the sets the main and reference trails draw into.
  static constexpr std::size_t kMainTrailSet = 0;
  static constexpr std::size_t kReferenceTrailSet = 2;
  // The preview avatar's sets: bone runs, joint markers and the three layers.
  static constexpr std::size_t kAvatarChainSet = 1;
  static constexpr std::size_t kAvatarMarkerSet = 4;
  static constexpr std::size_t kAvatarLayerASet = 6;
  static constexpr std::size_t kAvatarLayerBSet = 8;
  static constexpr std::size_t kAvatarLayerCSet = 10;

  // Makes the eleven hidden sets; a view without an avatar root is the engine's null reference.
  StudioOverlayLines(const std::shared_ptr<StudioViewportCamera>& jointView,
                     const std::shared_ptr<StudioViewportCamera>& previewView, engine::Color colourA,
                     engine::Color colourB);
  StudioOverlayLines(const StudioOverlayLines&) = delete;
  StudioOverlayLines& operator=(const StudioOverlayLines&) = delete;

  // Each set shows when one of its roles is on; nothing once destroyed.
  void Show(const OverlayVisibility& visibility);
  void DrawTrails(std::span<const std::vector<engine::Vector3>> mainTrails,
                  std::span<const std::vector<engine::Vector3>> referenceTrails);
  // Set i takes the lines at the view's line width; nothing once destroyed.
  void DrawSet(std::size_t i, std::span<const std::vector<engine::Vector3>> lines) {
    if (sets_[i] != nullptr) sets_[i]->SetLinesScaled(lines, 1.0f);
  }
  // The state object's lines of one role go into the joint-view set that role shows. The preview's
  // sets carry the avatar's bone lines and markers, and the comparison roles have no set here: their
  // lines are dropped. Nothing once destroyed.
  void DrawRole(bool OverlayVisibility::*role, std::span<const std::vector<engine::Vector3>> lines, bool byObjectScale,
                float factor);
  // Destroys every set; safe to call again.
  void Destroy();

  // Set i (0-10); null once destroyed.
  const PolylineSet* Set(std::size_t i) const { return sets_[i].get(); }

 private:
  std::array<std::unique_ptr<PolylineSet>, kCount> sets_;
};

}  // namespace appweave
