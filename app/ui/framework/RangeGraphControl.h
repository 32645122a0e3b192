// `RangeGraphControl`: the interactive editor of a body profile (the ProfileCurveSet a
// ScaledValueRef holds), shown in two views side by side, each on a canvas of its own inside its
// host: the front view (symmetric half-widths) and the side view (back and front depths). Both
// share one vertical axis and one scale. Handles change the heights and widths of the levels, the
// end level, an elliptic cap above the profile and a base point below it; every change is written
// straight into the profile, clamped to fixed ranges, and announced through the events.
//
// Heights above 1 are drawn compressed by the upper ratio r = L2 / L1 of the profile's owner
// (WarpHeight). Drawing allocates nothing once the scratch lists have grown (they are reused).
// Main thread only. The owner keeps the source alive while it is set.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/solver_gen1/StageKinematics.h"
#include "app/ui/framework/HandlerList.h"
#include "app/ui/framework/RangeGraphAction.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {
class MeshGenerationContext;
class Painter2D;
class Label;
}  // namespace engine

namespace appweave::ui {

// One view's canvas inside its host, with its seven action labels and where profile (0, 0) is
// drawn (canvas pixels).
struct RangeGraphArea {
  RangeGraphView view = RangeGraphView::Front;
  std::shared_ptr<engine::VisualElement> host;
  std::shared_ptr<engine::VisualElement> canvas;
  std::array<std::shared_ptr<engine::Label>, kRangeGraphActionCount> labels;
  engine::Vector2 origin;
  // The labels' line height (pixels) and the font size it was measured at: measured again only
  // when the size changes, so a drag's frames allocate nothing.
  float labelLine = 0.0f;
  float labelFontSize = 0.0f;
};

class RangeGraphControl {
 public:
  // A value range (minimum, maximum) of the editable fields.
  struct ValueRange {
    float min;
    float max;
  };
  // Level heights; widths of rows 0..3; back/front of rows 0..3; base depth; end level's
  // half-width/depth; cap half-width, back and front extent; cap vertical radius; cap centre's
  // backward offset; cap centre's height above the profile's top.
  static constexpr std::array<ValueRange, 9> kRanges{{{0.0f, 2.0f},
                                                      {0.05f, 2.0f},
                                                      {0.05f, 1.5f},
                                                      {0.02f, 2.0f},
                                                      {0.03f, 0.8f},
                                                      {0.05f, 2.0f},
                                                      {0.05f, 2.4f},
                                                      {-0.5f, 1.0f},
                                                      {-0.5f, 1.5f}}};
  // The levels in rising order.
  static constexpr std::array<RangeGraphAction, 5> kLevelOrder{RangeGraphAction::Level0, RangeGraphAction::Level1,
                                                               RangeGraphAction::Level2, RangeGraphAction::Level3,
                                                               RangeGraphAction::LevelEnd};
  // Layout margins, pixels.
  static constexpr float kMarginLeft = 73.0f;
  static constexpr float kMarginRight = 14.0f;
  static constexpr float kMarginTop = 16.0f;
  static constexpr float kMarginBottom = 16.0f;
  // Hit radii and the drag dead zone, pixels.
  static constexpr float kHandleHitRadius = 9.0f;
  static constexpr float kLineHitDistance = 6.0f;
  static constexpr float kDragDeadZone = 4.0f;

  // Builds one canvas in each host (replacing a canvas of the same name already there).
  RangeGraphControl(engine::VisualElement& frontHost, engine::VisualElement& sideHost);
  // Detaches the canvases (BeginEdit) and ends the drag routine.
  ~RangeGraphControl();
  RangeGraphControl(const RangeGraphControl&) = delete;
  RangeGraphControl& operator=(const RangeGraphControl&) = delete;

  // The profile to edit (nullptr: none); lays out and repaints.
  void SetSource(ScaledValueRef* source);
  ScaledValueRef* Source() const { return source_; }
  // Layout of both views (unless a drag is in progress or a canvas has no size), labels, repaint.
  void Redraw();
  // The drag routine: once per frame, follows the mouse while a drag is in progress; ends once the
  // control is closed (BeginEdit). The owner starts it on a component of its own.
  engine::IEnumerator CreateRoutine();
  RangeGraphAction Mode() const { return mode_; }
  void SetMode(RangeGraphAction mode) { mode_ = mode; }
  // Detaches the control for good: ends a drag, removes both canvases.
  void BeginEdit();
  bool Closed() const { return closed_; }

  static void ClampThresholds(ProfileCurveSet& profile);
  // Stores height h for a level, kept 0.01 above the level below and 0.01 below the one above (2
  // for the end level); the lower bound wins when the neighbours are closer than 0.02.
  static void SetValueForKey(ProfileCurveSet& profile, RangeGraphAction level, float height);
  // The fixed label text of an action; InvalidArgumentError naming any other value.
  static std::string_view ActionLabel(RangeGraphAction action);
  // Row 0..3 of the profile for Level0..Level3; InvalidArgumentError naming any other action.
  static ProfileKey& RowOf(ProfileCurveSet& profile, RangeGraphAction action);

  // ---- geometry (valid once laid out) ----
  float UpperRatio() const;
  float WarpHeight(float h) const;
  float UnwarpHeight(float y) const;
  float Scale() const { return scale_; }
  const RangeGraphArea& Area(RangeGraphView view) const { return view == RangeGraphView::Side ? side_ : front_; }
  engine::Vector2 ToPixel(const RangeGraphArea& area, engine::Vector2 value) const;
  engine::Vector2 ToValue(const RangeGraphArea& area, engine::Vector2 pixel) const;
  // The handle under a canvas position (pixels), if any.
  std::optional<RangeHandle> HitTest(const RangeGraphArea& area, engine::Vector2 position);
  // The view's handle list (levels' ends, base, cap), rebuilt into the scratch list.
  const std::vector<RangeHandle>& BuildHandles(RangeGraphView view);

  // ---- pointer handling (the canvases' callbacks call these; tests may too) ----
  void Hover(RangeGraphView view, engine::Vector2 position);
  // Button 0 on a handle starts a drag; returns whether it did (the event is then stopped).
  bool PointerDown(RangeGraphView view, engine::Vector2 position, int button, int pointerId);
  void DragStep(engine::Vector2 position);
  void EndDrag(int pointerId);
  bool Dragging() const { return drag_.has_value(); }
  struct ActiveHandle {
    RangeGraphView view;
    RangeHandle handle;
  };
  const std::optional<ActiveHandle>& HoverHandle() const { return hover_; }

  HandlerList<> Changed;
  HandlerList<RangeGraphAction> ModeChanged;
  HandlerList<RangeGraphView> PointChanged;

 private:
  RangeGraphArea BuildArea(RangeGraphView view, engine::VisualElement& host);
  RangeGraphArea& AreaOf(RangeGraphView view) { return view == RangeGraphView::Side ? side_ : front_; }
  engine::Vector2 LevelExtents(RangeGraphView view, RangeGraphAction level) const;
  float LevelHeight(RangeGraphAction level) const;
  void SetHandleValue(RangeGraphView view, const RangeHandle& handle, engine::Vector2 value);
  void UpdateLabels();
  void RefreshCanvases();
  void Draw(RangeGraphView view, engine::MeshGenerationContext& context);
  void BuildOutline(RangeGraphView view);
  void StrokePolyline(engine::Painter2D& painter, const RangeGraphArea& area);
  static engine::IEnumerator DragRoutine(RangeGraphControl* control, std::weak_ptr<int> alive);

  RangeGraphArea front_;
  RangeGraphArea side_;
  std::vector<RangeHandle> handles_;
  std::vector<engine::Vector2> polyline_;
  ScaledValueRef* source_ = nullptr;
  float scale_ = 0.0f;
  std::optional<ActiveHandle> hover_;
  std::optional<ActiveHandle> drag_;
  engine::Vector2 grabOffset_;
  engine::Vector2 pressPosition_;
  bool moved_ = false;
  int pointerId_ = -1;
  bool closed_ = false;
  RangeGraphAction mode_ = RangeGraphAction::Level2;
  // Expires with the control: a drag routine still scheduled then ends without touching it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace appweave::ui
