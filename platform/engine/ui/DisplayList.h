#pragma once
// What an element's content-generation callback drew: path commands with a snapshot of the
// painter state at every stroke and fill, text runs and raw meshes (tinted triangles, or a
// texture mapped onto them by their vertices' texture coordinates). Clear keeps every buffer's
// capacity, so repainting the same drawing allocates nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Gradient.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Texture.h"

namespace engine {

enum class LineJoin : std::uint8_t { Miter, Bevel, Round };
enum class LineCap : std::uint8_t { Butt, Round };
enum class ArcDirection : std::uint8_t { Clockwise, CounterClockwise };

struct PaintState {
  float lineWidth = 1.0f;
  Color strokeColor = Color(0, 0, 0, 1);
  Color fillColor = Color(1, 1, 1, 1);
  LineJoin lineJoin = LineJoin::Miter;
  LineCap lineCap = LineCap::Butt;
  int strokeGradient = -1;  // index into DisplayList::gradients, -1: plain colour
  int fillGradient = -1;
  Vector2 fillGradientStart;  // the fill gradient's line, local coordinates
  Vector2 fillGradientEnd;
};

enum class PaintOp : std::uint8_t {
  BeginPath, MoveTo, LineTo, Arc, ArcTo, BezierCurveTo, QuadraticCurveTo, ClosePath, Stroke, Fill, Text, Mesh
};

// Arguments by op: MoveTo/LineTo (x, y); Arc (cx, cy, radius, start°, end°, direction in flag);
// ArcTo (x1, y1, x2, y2, radius); BezierCurveTo (c1x, c1y, c2x, c2y, x, y); QuadraticCurveTo
// (cx, cy, x, y); Stroke/Fill: state; Text: index into texts; Mesh: index into meshes.
struct PaintCommand {
  PaintOp op;
  bool flag = false;
  int index = -1;
  float v[6] = {0, 0, 0, 0, 0, 0};
};

struct TextRun {
  std::string text;
  Vector2 position;  // top-left of the text box, local coordinates
  float fontSize = 12.0f;
  Color color;
};

struct UiVertex {
  Vector3 position;
  Color tint = Color(1, 1, 1, 1);
  // Where the mesh's texture is read at this vertex: u across, v up from the texture's bottom row.
  Vector2 uv;
};

struct MeshData {
  std::vector<UiVertex> vertices;
  std::vector<std::uint16_t> indices;
  // Drawn on the triangles, multiplied by their tint; none: the triangles are filled with it.
  Ref<Texture> texture;
};

class DisplayList {
 public:
  std::vector<PaintCommand> commands;
  std::vector<PaintState> states;
  std::vector<Gradient> gradients;  // [0, gradientCount) in use
  std::vector<TextRun> texts;       // [0, textCount) in use
  std::vector<MeshData> meshes;     // [0, meshCount) in use
  std::size_t gradientCount = 0;
  std::size_t textCount = 0;
  std::size_t meshCount = 0;

  void Clear() {
    commands.clear();
    states.clear();
    gradientCount = textCount = meshCount = 0;
  }
  bool empty() const { return commands.empty(); }
};

}  // namespace engine
