// The capture area map under the pointer: the drag that turns a press on the map into handle
// movement and reports the change on release, the hover and leave callbacks that keep the
// hovered handle, the guide labels and the cursor up to date.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupEvents.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Cursor.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

// The engine's approximate vector inequality: squared distance at least this.
constexpr float kMovedSquared = 9.9999994e-11f;
// Shared by both comparisons in ReportDrag, and it matches the "%.1f" in SizeOf, so a reported
// change is also visible in the texts sent.
constexpr std::int32_t kReportDecimals = 1;

// The event values are flat: a size travels as the texts "width=W" and "depth=D" (1 decimal).
std::vector<std::string> SizeOf(float width, float depth) {
  // Each buffer holds 47 characters and the terminator; snprintf would cut a longer text short
  // rather than overrun.
  char w[48];
  char d[48];
  std::snprintf(w, sizeof w, "%s=%.1f", T::kKeyWidth.data(), static_cast<double>(width));
  std::snprintf(d, sizeof d, "%s=%.1f", T::kKeyDepth.data(), static_cast<double>(depth));
  return {w, d};
}

}  // namespace

void CaptureAreaPanel::OnMapPointerDown(engine::Vector2 local, int pointerId) {
  // A drag already under way keeps its handle and start area; a second press is ignored.
  if (ActiveHandle != 0) return;
  ActiveHandle = HitTest(local);
  DragStart = DragLast = local;
  // The whole area is kept because every later move is worked out from it, and ReportDrag compares
  // against it at the end.
  DragStartArea = Area;
  UpdateGuideLabels();
  if (ActiveHandle == 0) return;
  DragPointer = pointerId;
  // Capture keeps the move and release events coming to the map when the pointer goes outside it.
  // A press that hits no handle has returned above and captures nothing.
  MapElement().CapturePointer(pointerId);
}

void CaptureAreaPanel::OnMapPointerDrag(engine::Vector2 local) {
  if (ActiveHandle == 0 || (local - DragLast).sqrMagnitude() < kMovedSquared) return;
  // The offset runs from the press, not from the last move, so clamping in one step leaves no
  // error in the next. At 100 pixels per metre, a pointer 30 pixels right of the press gives a
  // delta of 0.3 m, however many moves led there.
  ApplyDrag((local - DragStart) / MapScale(), ActiveHandle, DragStartArea);
  UpdateGuideLabels();
  MapElement().MarkDirtyRepaint();
  if (ActiveHandle == kOriginHandle) Controller->Ground->SetGroundPosition(0.0f, Area.OriginY);
  UpdateScene();
  // Updated only after a move was applied, so movements below the threshold add up until they
  // count.
  DragLast = local;
}

void CaptureAreaPanel::OnMapPointerUp(engine::Vector2 local) {
  if (ActiveHandle == 0) return;
  // The release position is applied first, so the drag ends where the button went up even if no
  // move event came before it.
  OnMapPointerDrag(local);
  EndMapDrag();
}

void CaptureAreaPanel::EndMapDrag() {
  if (ActiveHandle == 0) return;
  const std::int32_t handle = ActiveHandle;
  // Cleared before the capture is released: the capture-out callback also calls this method, and
  // then finds no drag to end or report twice.
  ActiveHandle = 0;
  ReportDrag(handle, DragStartArea);
  UpdateGuideLabels();
  if (MapElement().HasPointerCapture(DragPointer)) MapElement().ReleasePointer(DragPointer);
}

void CaptureAreaPanel::ReportDrag(std::int32_t handle, const AreaRect& start) {
  const auto round = [](float v) { return Telemetry::Round(v, kReportDecimals); };
  if (handle == kOriginHandle) {
    const float before = round(start.OriginY);
    const float after = round(Area.OriginY);
    if (before == after) return;
    SendSetupChange(T::kCategoryCaptureArea, T::kItemOrigin, before, after);
    return;
  }
  const float oldWidth = round(start.XMax - start.XMin);
  const float oldDepth = round(start.YMax - start.YMin);
  const float newWidth = round(Area.XMax - Area.XMin);
  const float newDepth = round(Area.YMax - Area.YMin);
  // A width going from 3.02 to 3.04 m rounds to 3.0 both times; with the depth equally steady, no
  // event is sent.
  if (oldWidth == newWidth && oldDepth == newDepth) return;
  SendSetupChange(T::kCategoryCaptureArea, T::kItemArea, SizeOf(oldWidth, oldDepth), SizeOf(newWidth, newDepth));
}

void CaptureAreaPanel::SetCursorFor(std::int32_t handle) {
  switch (handle) {
    case 1:
    case 3:
      engine::Cursor::SetCursor(CursorDiagonalA, CursorDiagonalHotspot, engine::CursorMode::Auto);
      return;
    case 2:
    case 4:
      engine::Cursor::SetCursor(CursorDiagonalB, CursorDiagonalHotspot, engine::CursorMode::Auto);
      return;
    case 6:
    case 8:
      engine::Cursor::SetCursor(CursorHorizontal, CursorHorizontalHotspot, engine::CursorMode::Auto);
      return;
    case 5:
    case 7:
    case 9:
      engine::Cursor::SetCursor(CursorVertical, CursorVerticalHotspot, engine::CursorMode::Auto);
      return;
    default:
      engine::Cursor::SetCursor(nullptr, engine::Vector2(0.0f, 0.0f), engine::CursorMode::Auto);
  }
}

void CaptureAreaPanel::OnMapPointerMove(engine::Vector2 local) {
  // During a drag the hit test is skipped, so crossing another handle changes neither the cursor
  // nor HoveredHandle.
  if (ActiveHandle != 0) {
    OnMapPointerDrag(local);
    SetCursorFor(ActiveHandle);
    return;
  }
  const std::int32_t h = HitTest(local);
  if (h == HoveredHandle) return;
  HoveredHandle = h;
  SetCursorFor(h);
  UpdateGuideLabels();
  MapElement().MarkDirtyRepaint();
}

void CaptureAreaPanel::OnMapPointerLeave() {
  engine::Cursor::SetCursor(nullptr, engine::Vector2(0.0f, 0.0f), engine::CursorMode::Auto);
  // ActiveHandle is left alone: a drag under way goes on, and its next move sets the cursor again.
  HoveredHandle = 0;
  UpdateGuideLabels();
  MapElement().MarkDirtyRepaint();
}

}  // namespace appweave::browser
