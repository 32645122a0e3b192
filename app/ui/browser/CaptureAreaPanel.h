// `CaptureAreaPanel`: the guided set-up page on which the user draws the capture area on a
// 5 m x 5 m top-down floor map: a rectangle with nine drag handles (four corners, the origin on
// the centre line, four edge midpoints), a capture height and four hold buttons that raise, lower
// and tilt the scene's adjusted object. The area is applied to the local service through the
// page's controller and verified against the next frames.
//
// This file declares the whole page; its behaviour is spread by concern:
//   CaptureAreaPanel.cpp          fields, element accessors, map metrics, tour predicates
//   CaptureAreaGeometry.cpp       the area record, handles, clamping, dragging, hit test, scene
//   CaptureAreaMapPrimitives.h    the map's drawing primitives and handle distances
//   CaptureAreaMapDrawing.cpp     the map's drawing callback
//   CaptureAreaPointer.cpp        the drag routine, hover and cursor
//   CaptureAreaWiring.cpp         Build: the map, controls and routines wired once
//   CaptureAreaCallbacks.cpp      help, start, view switch, height and page-state callbacks
//   CaptureAreaApply.cpp          apply and verify
//   CaptureAreaHoldButtons.cpp    the raise, lower and tilt buttons
//   CaptureAreaStartup.cpp        the page's start-up and page routine
//   CaptureAreaTour.cpp           the guided tour
//
// Map coordinates are metres: a map point (x, y) is the world point (-x, 0, y). On the map
// element a map point p lies at MapOrigin() + MapScale() * (p - centre); element y grows
// downwards, so map y grows downwards on screen. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/core/AreaSetupViewController.h"
#include "app/foundation/StoredValue.h"
#include "app/tracking/ServiceEndpoints.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/seams/PointerPressQuery.h"
#include "app/ui/framework/seams/PopupService.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::browser {

// The capture area on the map, metres: the rectangle and the map y of the origin handle (which
// always lies at map x = 0).
struct AreaRect {
  float XMin = -1.5f;
  float YMin = -1.5f;
  float XMax = 1.5f;
  float YMax = 1.5f;
  float OriginY = 0.0f;

  // The bounds of the record's points and its origin's second value. A record without points
  // keeps the default rectangle (with the record's origin).
  static AreaRect FromPoints(const AreaEndpoint& record);
  friend bool operator==(const AreaRect&, const AreaRect&) = default;
};

// A handle: its id (1-9) and its map position.
struct AreaHandle {
  std::int32_t Id = 0;
  engine::Vector2 Position;
};

class CaptureAreaPanel : public ui::UiPagePanel {
 public:
  // Handle ids: 1 (XMin, YMin), 2 (XMax, YMin), 3 (XMax, YMax), 4 (XMin, YMax) corners, 5 the
  // origin, 6 left, 7 bottom (YMin), 8 right, 9 top (YMax) edge midpoints; 0 is none.
  static constexpr std::array<std::int32_t, 9> HandleIds = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  static constexpr std::int32_t kOriginHandle = 5;
  // The map's extent: left, bottom, right and top points and the centre.
  struct Range {
    engine::Vector2 Left;
    engine::Vector2 Bottom;
    engine::Vector2 Right;
    engine::Vector2 Top;
    engine::Vector2 Centre;
  };
  static constexpr Range MapRange = {engine::Vector2(-2.5f, 0.0f), engine::Vector2(0.0f, -2.5f),
                                     engine::Vector2(2.5f, 0.0f), engine::Vector2(0.0f, 2.5f),
                                     engine::Vector2(0.0f, 0.0f)};

  CaptureAreaPanel();

  // ---- scene-assigned ----
  engine::Ref<engine::Texture2D> CursorHorizontal;  // handles 6 and 8
  engine::Vector2 CursorHorizontalHotspot = engine::Vector2(16.0f, 16.0f);
  engine::Ref<engine::Texture2D> CursorVertical;  // handles 5, 7 and 9
  engine::Vector2 CursorVerticalHotspot = engine::Vector2(16.0f, 16.0f);
  engine::Ref<engine::Texture2D> CursorDiagonalA;  // corners 1 and 3
  engine::Ref<engine::Texture2D> CursorDiagonalB;  // corners 2 and 4
  engine::Vector2 CursorDiagonalHotspot = engine::Vector2(32.0f, 32.0f);
  // The picture drawn in the 1 m square beyond the map's top point (CaptureAreaMapImage's, as the
  // player assigns it); none: the square is drawn white.
  engine::Ref<engine::Texture2D> BelowMapImage;
  float LabelSizeFraction = 0.05f;  // label font size / map width
  float LineWidthFraction = 0.004f;  // map line width / map width
  engine::Ref<AreaSetupViewController> Controller;
  float TiltStepMin = 0.03f;  // degrees per tick
  float TiltStepMax = 0.3f;
  float LiftStepMin = 0.005f;  // local units per tick
  float LiftStepMax = 0.05f;
  // The pages library's services; PickingPointerPress and no popups until they are handed over.
  std::shared_ptr<ui::PointerPressQuery> Pointer = std::make_shared<ui::PickingPointerPress>();
  std::shared_ptr<ui::PopupService> Popups;
  // The guided-flow panel's video step (unstarted); empty: the page has none.
  std::function<engine::IEnumerator()> VideoRoutine;

  // ---- state ----
  AreaRect Area;
  float AreaHeight = 0.0f;
  std::int32_t ActiveHandle = 0;   // being dragged
  engine::Vector2 DragStart;       // where the drag's press landed, in the map's coordinates
  engine::Vector2 DragLast;        // where it last moved the handle
  AreaRect DragStartArea;          // the area when the press landed
  int DragPointer = 0;
  std::int32_t HoveredHandle = 0;  // under the pointer
  // The map's drawing context while DrawMap runs, else null.
  engine::MeshGenerationContext* DrawContext = nullptr;
  // Use counters read by the guided tour.
  std::int32_t RaiseTicks = 0;
  std::int32_t LowerTicks = 0;
  std::int32_t TiltNegativeTicks = 0;
  std::int32_t TiltPositiveTicks = 0;
  std::int32_t HeightChanges = 0;
  std::int32_t EdgeDragTicks = 0;
  std::int32_t OriginDragTicks = 0;
  // Set once an apply was verified: leaving the page then plays no guide video.
  StoredBool GuideDone;

  // ---- map metrics (from the map element's current layout) ----
  float MapScale();                  // pixels per metre
  engine::Vector2 MapOrigin();       // element position of the map centre
  float LabelFontSize();
  float LineWidth();
  // Element position of a map point.
  engine::Vector2 ToElement(engine::Vector2 mapPoint);

  // ---- guided-tour predicates ----
  bool RaiseDone() const { return RaiseTicks >= 11; }
  bool LowerDone() const { return LowerTicks >= 11; }
  bool TiltNegativeDone() const { return TiltNegativeTicks >= 11; }
  bool TiltPositiveDone() const { return TiltPositiveTicks >= 11; }
  bool HeightDone() const { return HeightChanges >= 21; }
  bool EdgeDragDone() const { return EdgeDragTicks >= 21; }
  bool OriginDragDone() const { return OriginDragTicks >= 21; }

  // ---- element accessors (a fresh query each call; a missing element throws naming it) ----
  engine::VisualElement& Body();
  engine::RadioButtonGroup& ViewSwitch();
  engine::Toggle& ViewSwitchFirst();
  engine::Toggle& ViewSwitchSecond();
  engine::VisualElement& HoldButtons();
  engine::VisualElement& RaiseButton();
  engine::VisualElement& LowerButton();
  engine::VisualElement& TiltNegativeButton();
  engine::VisualElement& TiltPositiveButton();
  engine::VisualElement& MapFrame();
  engine::VisualElement& HeightSlider();
  engine::VisualElement& MapElement();
  engine::VisualElement& MapHint();
  engine::Button& StartButton();
  engine::Button& ApplyButton();
  engine::Button& HelpButton();
  engine::VisualElement& IntroPanel();
  engine::VisualElement& ViewportArea();
  engine::VisualElement& ViewportA();
  engine::VisualElement& ViewportB();
  engine::VisualElement& ViewportC();
  engine::Label& GuideLabelHorizontal();
  engine::Label& GuideLabelVertical();

  // ---- geometry (CaptureAreaGeometry.cpp) ----
  std::array<AreaHandle, 9> Handles() const;
  // The corners (XMin, YMax), (XMin, YMin), (XMax, YMin), (XMax, YMax) as world points.
  std::array<engine::Vector3, 4> AreaCornersWorld() const;
  // Keeps the origin within 0..2 m and the rectangle around it with 0.5 m on every side, inside
  // the map.
  void ClampArea();
  // Moves what handle h moves from the start area S by delta (metres), counts the update, clamps.
  void ApplyDrag(engine::Vector2 delta, std::int32_t h, const AreaRect& start);
  // The handle at the element point q (origin: within its 0.5 m circle; others: 14 px), else the
  // nearest edge within 10 px, else 0.
  std::int32_t HitTest(engine::Vector2 q);
  // The outline, the cameras' framing and the view renderer's target follow the area.
  void UpdateScene();
  void UpdateGuideLabels();
  void PlaceGuideLabel(engine::Label& label, engine::Vector2 a, engine::Vector2 b);
  // A length as the map's labels show it.
  static std::string FormatLength(float metres);

  // ---- drawing (CaptureAreaMapDrawing.cpp) ----
  void DrawMap(engine::MeshGenerationContext& context);

  // ---- pointer (CaptureAreaPointer.cpp) ----
  // The map's drag, from the pointer's events in the order they came (local: the map element's
  // own coordinates), so that a slow frame holding the press, the moves and the release still
  // drags the handle under the press to where the button went up.
  void OnMapPointerDown(engine::Vector2 local, int pointerId);
  void OnMapPointerUp(engine::Vector2 local);
  void OnMapPointerDrag(engine::Vector2 local);
  void EndMapDrag();
  void SetCursorFor(std::int32_t handle);
  void OnMapPointerMove(engine::Vector2 local);
  void OnMapPointerLeave();
  // The usage event of a finished drag of handle from start (nothing when the rounded values
  // did not change).
  void ReportDrag(std::int32_t handle, const AreaRect& start);

  // ---- wiring (CaptureAreaWiring.cpp) ----
  void Build();

  // ---- callbacks (CaptureAreaCallbacks.cpp) ----
  static void OnHelpClicked();
  static void OnStartClicked();
  void SetViewIndex(int index);
  int GetViewIndex() const;
  void SetAreaHeight(float height);
  static void OnHeightDragEnded(float before, float after);
  void ShowEditControls(bool editing);

  // ---- apply and verify (CaptureAreaApply.cpp) ----
  void StartApply();
  engine::IEnumerator CreateApplyRoutine();

  // ---- hold buttons (CaptureAreaHoldButtons.cpp) ----
  static constexpr std::int32_t kRampTicks = 10;
  static float Ramp(std::int32_t ticks, float min, float max);
  // The adjusted object's tilt about the current view's axis, degrees in (-180, 180].
  float CurrentTilt() const;
  engine::IEnumerator CreateHoldButtonRoutine();

  // ---- start-up (CaptureAreaStartup.cpp) ----
  engine::IEnumerator CreatePageRoutine();
  void RefreshStatus();
  void ShowViewTab(const std::string& viewName);

  // ---- guided tour (CaptureAreaTour.cpp) ----
  engine::IEnumerator CreateTourRoutine();

  bool built() const { return built_; }

 protected:
  // The page's start-up (the document being ready).
  void OnDocumentReady() override;

 private:
  bool built_ = false;
};

}  // namespace appweave::browser
