#pragma once
// Immediate-mode drawing: vertices between Begin and End are drawn at End with the current
// material pass (Material::SetPass; the vertex-colour pass when none was set) and the current
// matrices, into the current render target. Modes use the engine's codes: LINES 1, LINE_STRIP 2,
// TRIANGLES 4, TRIANGLE_STRIP 5, QUADS 7. GL's modelview and projection are the graphics
// device's view and projection (a camera's during its render, a command buffer's after it set
// them; GL form, see GraphicsDevice.h).
//
// A Begin inside Begin and an unknown mode are logged as errors and ignored; an End with nothing
// open does nothing (it is recorded in the call log with mode 0). A call log, off by default and bounded, records what was called (for tests), with or
// without drawing. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

struct GLCall {
  enum class Kind : uint8_t { Begin, Vertex, Color, End, Clear, SetPass, DrawMeshNow, RenderTarget };
  Kind kind = Kind::Begin;
  int mode = 0;            // Begin: the mode; SetPass: the pass index
  Vector3 vertex;          // Vertex
  Color color;             // Color, Clear
  Matrix4x4 matrix;        // DrawMeshNow: its matrix
  std::string name;        // SetPass: the material's name; RenderTarget: the texture's ("" = screen)
};

class GL {
 public:
  GL() = delete;

  static constexpr int LINES = 1;
  static constexpr int LINE_STRIP = 2;
  static constexpr int TRIANGLES = 4;
  static constexpr int TRIANGLE_STRIP = 5;
  static constexpr int QUADS = 7;

  static void Begin(int mode);
  static void End();
  static void Vertex3(float x, float y, float z);
  static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
  static void Color(engine::Color c);
  static void TexCoord2(float x, float y);
  static void TexCoord(Vector3 uv) { TexCoord2(uv.x, uv.y); }

  // Clears the current render target inside the viewport.
  static void Clear(bool clearDepth, bool clearColor, engine::Color backgroundColor, float depth = 1.0f);
  // The viewport in pixels of the current target.
  static void Viewport(const Rect& pixelRect);

  static Matrix4x4 modelview();
  static void SetModelview(const Matrix4x4& m);
  static void PushMatrix();
  static void PopMatrix();
  static void LoadIdentity();
  static void MultMatrix(const Matrix4x4& m);
  static void LoadProjectionMatrix(const Matrix4x4& m);
  // Projection 0..1 in x and y (z -1..1) and identity modelview.
  static void LoadOrtho();
  // Projection in pixels of the current target and identity modelview.
  static void LoadPixelMatrix();

  // The projection as the device wants it: unchanged when graphicsUVStartsAtTop is false;
  // otherwise z mapped from -1..1 to 0..1 and, when renderIntoTexture, row 1 negated.
  static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);

  // The call log: enabled records calls; draw false records without drawing. At most
  // kCallLogLimit entries are kept (later calls are counted in droppedCalls).
  static constexpr size_t kCallLogLimit = 1 << 20;
  static void SetCallLog(bool enabled, bool draw = true);
  static const std::vector<GLCall>& callLog();
  static size_t droppedCalls();
  static void ClearCallLog();
  // For the other drawing entry points (SetPass, DrawMeshNow, render targets).
  static void LogCall(GLCall call);
  static bool drawingEnabled();

  // Back to the start state (nothing open, matrix stack empty, white, log off and empty).
  static void Reset();
};

}  // namespace engine
