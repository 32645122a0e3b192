// `TransformMarkerOverlay`: one marker (a copy of `markerPrefab`) on each of a list of tracked
// transforms, and a line (a copy of `linePrefab`) from each point to its parent point, in the view
// of one camera. Markers follow their transforms every frame at a size that stays constant on
// screen (0.035 × the orthographic size, or `markerSizeFactor` × the camera distance, capped by
// `maxMarkerSize`, times the marker's highlight or style scale and 1.2 when selected). Points can
// be hidden one by one; a line shows only while both its ends do. Lines are reused while the
// parent list stays the same. Main thread only.
//
// Lists handed in are checked before anything changes: a missing transform is the engine's
// NullReferenceException, a transform listed twice in Rebuild an InvalidDataError, a selected
// transform without a marker and a point or parent index outside the points an IndexError.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/viewport/overlays/TransformMarker.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/LineRenderer.h"

namespace appweave {

// The colour and size factor of one styled transform's marker.
struct MarkerStyle {
  engine::Color colour;
  float scale = 1.0f;
};

// One element of SetMarkerStyles.
struct MarkerStyleEntry {
  engine::Ref<engine::Transform> transform;
  engine::Color colour;
  float scale = 1.0f;
};

class TransformMarkerOverlay : public engine::MonoBehaviour {
 public:
  // Orthographic views: marker size and line width per unit of orthographic size.
  static constexpr float kOrthographicMarkerFactor = 0.035f;
  static constexpr float kOrthographicLineFactor = 0.005f;
  static constexpr float kSelectedScale = 1.2f;

  TransformMarkerOverlay() = default;
  TransformMarkerOverlay(const TransformMarkerOverlay& other) = default;

  engine::Ref<engine::Camera> viewCamera;  // sizes markers and lines
  float lineWidthFactor = 0.0f;            // perspective line width per metre of camera distance
  float markerSizeFactor = 0.0f;           // perspective marker size per metre of camera distance
  float maxMarkerSize = 0.03f;             // cap of the base marker size
  engine::Ref<engine::LineRenderer> linePrefab;
  engine::Ref<TransformMarker> markerPrefab;  // its object is deactivated at start
  std::int32_t markerLayer = -1;              // layer of new markers and lines; negative keeps the template's
  engine::Color lineColour{0.0f, 1.0f, 1.0f, 1.0f};

  void SetCamera(const engine::Ref<engine::Camera>& camera, std::int32_t layer) {
    viewCamera = camera;
    markerLayer = layer;
  }

  // Replaces every marker: one per transform, in list order, parented under the overlay.
  void Rebuild(std::span<const engine::Ref<engine::Transform>> transforms);
  // Moves every marker onto its transform and sizes it for the camera (run every frame).
  void UpdateMarkers();
  // parents[j] is the parent point of point j, or -1. The same parent list as last time moves the
  // lines and sets their widths; another one destroys every line and makes one per point with a
  // parent (widths follow at the next call with the same list), then refreshes visibility.
  void DrawLines(std::span<const engine::Vector3> points, std::span<const std::int32_t> parents);

  // Per point index: true hides the point. Absent, or an index beyond it, is visible.
  void SetHiddenFlags(std::optional<std::vector<bool>> flags);
  bool IsHidden(std::int32_t index) const;
  // Marker i shows unless hidden; line j shows unless its point or its parent point is hidden.
  void RefreshVisibility();
  // All markers on (the hidden ones stay off) or all off; lines are left as they are.
  void SetMarkersVisible(bool visible);

  // Recolours every marker: the selected ones as selected, the focused one (may be missing) as
  // focused, each emphasised one with its style colour.
  void ApplyMaterials(std::span<const engine::Ref<engine::Transform>> selected,
                      const engine::Ref<engine::Transform>& focused);
  // The highlighted set becomes exactly transforms, with their scale and colour; then
  // ApplyStyleColours.
  void SetHighlight(std::span<const engine::Ref<engine::Transform>> transforms, float scale, engine::Color colour);
  // Replaces every style (a transform listed twice keeps its last entry); then ApplyStyleColours.
  void SetMarkerStyles(std::span<const MarkerStyleEntry> entries);
  // Every marker's style colour: its style entry's colour, else the highlight colour. Materials
  // change at the next ApplyMaterials.
  void ApplyStyleColours();
  bool IsEmphasised(const engine::Ref<engine::Transform>& transform) const;
  // The highlight scale when highlighted, else the style's scale when styled, else 1.
  float GetScaleFor(const engine::Ref<engine::Transform>& transform) const;
  // The SetTint of marker index (IndexError outside the markers).
  void SetMarkerTint(std::int32_t index, bool tinted, bool tintVariant);

  const std::vector<engine::Ref<TransformMarker>>& Markers() const { return markers_; }
  // The line of each point that has a parent, by point index.
  const std::map<std::int32_t, engine::Ref<engine::LineRenderer>>& Lines() const { return lines_; }

 protected:
  void Start() override;
  void Update() override { UpdateMarkers(); }

 private:
  void RebuildLines(std::span<const engine::Vector3> points, std::span<const std::int32_t> parents);
  void ApplyLayer(const engine::Ref<engine::GameObject>& object) const;

  std::map<std::int32_t, engine::Ref<engine::LineRenderer>> lines_;
  std::vector<std::int32_t> lineParents_;
  std::vector<engine::Ref<TransformMarker>> markers_;
  std::unordered_map<const engine::Transform*, engine::Ref<TransformMarker>> markersByTransform_;
  std::optional<std::vector<bool>> hiddenFlags_;
  // Keyed by the transform; the value keeps it alive so that its address stays its own.
  std::unordered_map<const engine::Transform*, engine::Ref<engine::Transform>> highlighted_;
  float highlightScale_ = 1.0f;
  engine::Color highlightColour_{0.5f, 0.5f, 0.5f, 1.0f};
  struct StyleSlot {
    engine::Ref<engine::Transform> transform;
    MarkerStyle style;
  };
  std::unordered_map<const engine::Transform*, StyleSlot> styles_;
};

}  // namespace appweave
