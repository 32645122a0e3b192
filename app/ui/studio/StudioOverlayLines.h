// `StudioOverlayLines`: the studio opening's overlay line sets over its two views, seventeen made
// at the opening and eight more with the reference figure, all destroyed at its close. Each set
// lies on its view's camera (whose overlay line width it draws with) in one of the studio's three
// line colours: the opening's under its view's avatar root, the figure's under a reference object's
// root (one per view) or the whole-body clip's instance. The state object's overlay visibility
// shows and hides them by role, its guide lines of a role go into that role's guide sets; the
// preview avatar's bone lines and the limb trails (at three times the view's line width) have sets
// of their own.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "app/viewport/overlays/PolylineSet.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Material.h"

namespace appweave {

struct OverlayVisibility;
class StudioViewportCamera;

class StudioOverlayLines {
 public:
  // The sets made at the opening, those made with the reference figure, and both together.
  static constexpr std::size_t kCount = 17;
  static constexpr std::size_t kReferenceCount = 8;
  static constexpr std::size_t kSetCount = kCount + kReferenceCount;
  // The trails' width as a multiple of the view's overlay line width.
  static constexpr float kTrailWidthFactor = 3.0f;
  enum class View { Joint, Preview };
  enum class Colour { A, B, C };
  // What a set lies under: its view's avatar root, the reference object of its view, or the
  // whole-body clip's instance.
  enum class Parent { AvatarRoot, ReferenceObject, ClipInstance };
  // One line set: its view, colour and the overlay roles that show it (any of them), whether the
  // state object's lines of those roles go into it, and its parent.
  struct Slot {
    View view;
    Colour colour;
    std::vector<bool OverlayVisibility::*> roles;
    bool guide;
    Parent parent;
  };
  // The sets in the order they are made: the opening's, then the reference figure's.
  static const std::array<Slot, kSetCount>& Slots();
  // Indices of the sets the main and reference trails draw into.
  static constexpr std::size_t kMainTrailSet = 0;
  static constexpr std::size_t kReferenceTrailSet = 2;
  // The preview avatar's sets: bone runs, joint markers and the three layers.
  static constexpr std::size_t kAvatarChainSet = 1;
  static constexpr std::size_t kAvatarMarkerSet = 4;
  static constexpr std::size_t kAvatarLayerASet = 6;
  static constexpr std::size_t kAvatarLayerBSet = 8;
  static constexpr std::size_t kAvatarLayerCSet = 10;
  // The parents of the reference figure's sets.
  struct ReferenceParents {
    engine::Ref<engine::Transform> objectA;  // the reference object in the joint view
    engine::Ref<engine::Transform> objectB;  // the reference object in the preview
    engine::Ref<engine::Transform> clipInstance;
  };

  // Makes the opening's hidden sets; a view without an avatar root is the engine's null reference.
  StudioOverlayLines(const std::shared_ptr<StudioViewportCamera>& jointView,
                     const std::shared_ptr<StudioViewportCamera>& previewView, engine::Color colourA,
                     engine::Color colourB, engine::Color colourC);
  StudioOverlayLines(const StudioOverlayLines&) = delete;
  StudioOverlayLines& operator=(const StudioOverlayLines&) = delete;

  // Makes the reference figure's hidden sets, once; a set whose parent is missing is not made.
  // Nothing once destroyed.
  void AddReferenceSets(const ReferenceParents& parents);

  // Each set shows when one of its roles is on; nothing once destroyed.
  void Show(const OverlayVisibility& visibility);
  void DrawTrails(std::span<const std::vector<engine::Vector3>> mainTrails,
                  std::span<const std::vector<engine::Vector3>> referenceTrails);
  // Set i takes the lines at the view's line width; nothing once destroyed.
  void DrawSet(std::size_t i, std::span<const std::vector<engine::Vector3>> lines) {
    if (sets_[i] != nullptr) sets_[i]->SetLinesScaled(lines, 1.0f);
  }
  // The state object's lines of one role go into every guide set of that role (each in its
  // parent's space). Nothing once destroyed.
  void DrawRole(bool OverlayVisibility::*role, std::span<const std::vector<engine::Vector3>> lines, bool byObjectScale,
                float factor);
  // Destroys every set; safe to call again.
  void Destroy();

  // Set i (0 .. kSetCount - 1); null once destroyed, and for the reference figure's until made.
  const PolylineSet* Set(std::size_t i) const { return sets_[i].get(); }

 private:
  void Make(std::size_t i, const engine::Ref<engine::Transform>& parent);

  std::shared_ptr<StudioViewportCamera> jointView_;
  std::shared_ptr<StudioViewportCamera> previewView_;
  engine::Ref<engine::Material> material_;
  std::array<engine::Color, 3> colours_;
  bool destroyed_ = false;
  bool referenceMade_ = false;
  std::array<std::unique_ptr<PolylineSet>, kSetCount> sets_;
};

}  // namespace appweave
