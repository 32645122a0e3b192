// The capture area map's small pieces: the drawing record of one map drawing with its line,
// dashed line, filled square and handle-style primitives (all on the vector painter of the page's
// current drawing context, fetched on every use), and the handle distance with which the hit
// test measures handles and edge points against the pointer. Main thread only.
#pragma once

#include <cstdint>

#include "app/ui/browser/CaptureAreaPanel.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/Painter2D.h"

namespace appweave::browser {

// Dashes and gaps of the map's dashed lines, metres.
inline constexpr float kDashLength = 0.15f;
inline constexpr float kDashPeriod = 0.3f;

struct MapDrawRecord {
  engine::Vector2 origin;  // element position of the map centre
  float scale = 1.0f;      // pixels per metre
  CaptureAreaPanel* panel = nullptr;
  float lineWidth = 1.0f;
  std::int32_t activeHandle = 0;

  // The painter of the panel's current drawing context.
  engine::Painter2D& Painter() const;
  engine::Vector2 ToElement(engine::Vector2 mapPoint) const;
  void Line(engine::Vector2 a, engine::Vector2 b) const;
  // Dashes of 0.15 m every 0.3 m from a towards b, the last cut at b; one stroke.
  void DashedLine(engine::Vector2 a, engine::Vector2 b) const;
  // A square of half size h (metres) around c, filled.
  void FilledSquare(engine::Vector2 c, float h) const;
  // Highlight colour and twice the width for the dragged handle (or, with none dragged, the
  // hovered one); white and the base width otherwise.
  void SetHandleStyle(std::int32_t handle) const;
  bool IsHandle(std::int32_t id) const { return id == activeHandle; }
};

// A handle's (or edge point's) pixel distance from the pointer.
struct HandleDistance {
  std::int32_t Id = 0;
  float Distance = 0.0f;
};

struct HandleDistanceContext {
  engine::Vector2 origin;
  float scale = 1.0f;
  engine::Vector2 pointer;  // element-local

  HandleDistanceContext(CaptureAreaPanel& panel, engine::Vector2 pointerPosition)
      : origin(panel.MapOrigin()), scale(panel.MapScale()), pointer(pointerPosition) {}
  HandleDistance Measure(const AreaHandle& handle) const;
};

}  // namespace appweave::browser
