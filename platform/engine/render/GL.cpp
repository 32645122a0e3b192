/*
 * Offers immediate-mode drawing on top of the graphics device. Begin opens a batch, Vertex3 adds
 * vertices with the current colour and texture coordinate, and End hands the whole batch to the
 * device. The matrix calls keep no matrix of their own but read and replace the device's view and
 * projection. An optional call log records many of these calls, either alongside the drawing or in
 * place of it.
 */
#include "platform/engine/render/GL.h"

#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/TextureLimits.h"

namespace engine {

namespace {

struct GLState {
  bool open = false;
  int mode = 0;
  engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Vector2 uv;
  std::vector<ShaderVertex> vertices;  // reused between batches
  bool overflowReported = false;
  // View and projection are saved as a pair, so one PopMatrix brings back both.
  std::vector<std::pair<Matrix4x4, Matrix4x4>> stack;
  bool logEnabled = false;
  // Counts only while the log is enabled.
  bool logDraws = true;
  std::vector<GLCall> log;
  size_t dropped = 0;
};

GLState& State() {
  // The engine's one immediate-mode state (main thread only).
  static GLState state;
  return state;
}

// For an unknown mode kind is left untouched and the result is false.
bool KindOf(int mode, PrimitiveKind& kind) {
  switch (mode) {
    case GL::LINES: kind = PrimitiveKind::Lines; return true;
    case GL::LINE_STRIP: kind = PrimitiveKind::LineStrip; return true;
    case GL::TRIANGLES: kind = PrimitiveKind::Triangles; return true;
    case GL::TRIANGLE_STRIP: kind = PrimitiveKind::TriangleStrip; return true;
    case GL::QUADS: kind = PrimitiveKind::Quads; return true;
    default: return false;
  }
}

// A new entry at the end of the call log, or null when the log is off or full (counted).
// Filled in place: vertices and colours come by the thousand.
GLCall* NewEntry(GLState& s, GLCall::Kind kind) {
  if (!s.logEnabled) return nullptr;
  // A full log keeps its earliest entries and only counts later calls.
  if (s.log.size() >= GL::kCallLogLimit) {
    ++s.dropped;
    return nullptr;
  }
  // The pointer returned holds only until the next entry, which may move the vector's contents, so
  // callers fill it at once.
  GLCall& call = s.log.emplace_back();
  call.kind = kind;
  return &call;
}

}  // namespace

void GL::LogCall(GLCall call) {
  if (GLCall* entry = NewEntry(State(), call.kind)) *entry = std::move(call);
}

// With the log off, drawing is on whatever logDraws says.
bool GL::drawingEnabled() { return !State().logEnabled || State().logDraws; }

void GL::Begin(int mode) {
  GLState& s = State();
  PrimitiveKind kind = PrimitiveKind::Triangles;
  // A nested Begin leaves the open batch, its mode and its vertices as they were.
  if (s.open) {
    Debug::LogError("GL.Begin: already inside Begin; call ignored");
    return;
  }
  if (!KindOf(mode, kind)) {
    Debug::LogError("GL.Begin: unknown mode " + std::to_string(mode) + "; call ignored");
    return;
  }
  s.open = true;
  s.mode = mode;
  // Clearing keeps the capacity, so later batches reuse the memory.
  s.vertices.clear();
  s.overflowReported = false;
  // Logged after the checks, so a rejected Begin leaves no entry.
  LogCall({GLCall::Kind::Begin, mode, {}, {}, {}, {}});
}

void GL::End() {
  GLState& s = State();
  if (!s.open) {
    // Nothing open: there is nothing to end, as with the engine's own GL (callers that switch
    // primitives end whatever may be open before they begin the next one). Recorded as called.
    LogCall({GLCall::Kind::End, 0, {}, {}, {}, {}});
    return;
  }
  s.open = false;
  LogCall({GLCall::Kind::End, s.mode, {}, {}, {}, {}});
  if (!drawingEnabled() || s.vertices.empty()) return;
  PrimitiveKind kind = PrimitiveKind::Triangles;
  // The result can be ignored because Begin lets only known modes through.
  KindOf(s.mode, kind);
  GraphicsDevice& device = GraphicsDevice::Get();
  const Ref<Material>& current = device.currentMaterial();
  // The device's current pass belongs to its current material, so the fallback material uses pass
  // 0 instead.
  const Material& material = current ? *current : *GraphicsDevice::ImmediateMaterial();
  device.DrawImmediate(s.vertices, kind, Matrix4x4::identity, material, current ? device.currentPass() : 0);
}

void GL::Vertex3(float x, float y, float z) {
  GLState& s = State();
  // Logged even outside Begin and End, where the vertex is then not kept.
  if (GLCall* entry = NewEntry(s, GLCall::Kind::Vertex)) entry->vertex = Vector3(x, y, z);
  // Recorded without drawing: End draws nothing, so there is nothing to keep.
  if (!s.open || !drawingEnabled()) return;
  // Checked before adding, so a batch holds at most 2^26 vertices and the cast of the index to int
  // below cannot overflow.
  if (static_cast<int64_t>(s.vertices.size()) >= internal::kMaxDrawVertices) {
    if (!s.overflowReported) Debug::LogError("GL.Vertex: more than 2^26 vertices in one batch; the rest are dropped");
    s.overflowReported = true;
    return;
  }
  ShaderVertex v;
  v.position = Vector3(x, y, z);
  v.color = s.color;
  v.uv = s.uv;
  // The vertex's index within its batch, starting from 0 after each Begin.
  v.vertexId = static_cast<int>(s.vertices.size());
  s.vertices.push_back(v);
}

void GL::Color(engine::Color c) {
  GLState& s = State();
  // Affects later vertices only: red, vertex, blue, vertex gives one red and one blue vertex. The
  // colour also carries over into later batches.
  s.color = c;
  if (GLCall* entry = NewEntry(s, GLCall::Kind::Color)) entry->color = c;
}

void GL::TexCoord2(float x, float y) { State().uv = Vector2(x, y); }

void GL::Clear(bool clearDepth, bool clearColor, engine::Color backgroundColor, float depth) {
  // The flags are packed into the mode: 1 for depth, 2 for colour, 3 for both. The depth value
  // itself is not logged.
  LogCall({GLCall::Kind::Clear, (clearDepth ? 1 : 0) | (clearColor ? 2 : 0), {}, backgroundColor, {}, {}});
  if (drawingEnabled()) GraphicsDevice::Get().Clear(clearDepth, clearColor, backgroundColor, depth);
}

void GL::Viewport(const Rect& pixelRect) { GraphicsDevice::Get().SetViewport(pixelRect); }

Matrix4x4 GL::modelview() { return GraphicsDevice::Get().view(); }

void GL::SetModelview(const Matrix4x4& m) {
  GraphicsDevice& d = GraphicsDevice::Get();
  // The device takes both matrices together, so the projection is read back to keep it unchanged.
  d.SetViewProjection(m, d.projection());
}

void GL::PushMatrix() {
  const GraphicsDevice& d = GraphicsDevice::Get();
  State().stack.emplace_back(d.view(), d.projection());
}

void GL::PopMatrix() {
  GLState& s = State();
  if (s.stack.empty()) {
    Debug::LogError("GL.PopMatrix: the matrix stack is empty; call ignored");
    return;
  }
  // The entry is passed on before it is popped, since popping destroys it.
  GraphicsDevice::Get().SetViewProjection(s.stack.back().first, s.stack.back().second);
  s.stack.pop_back();
}

void GL::LoadIdentity() { SetModelview(Matrix4x4::identity); }

// Multiplying on the right applies m to a point first and the earlier modelview after it.
void GL::MultMatrix(const Matrix4x4& m) { SetModelview(modelview() * m); }

void GL::LoadProjectionMatrix(const Matrix4x4& m) {
  GraphicsDevice& d = GraphicsDevice::Get();
  d.SetViewProjection(d.view(), m);
}

void GL::LoadOrtho() {
  GraphicsDevice::Get().SetViewProjection(Matrix4x4::identity, Matrix4x4::Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f));
}

void GL::LoadPixelMatrix() {
  const Ref<RenderTexture> target = GraphicsDevice::Get().ResolvedColorTarget();
  // Without a target the size falls back to 1 by 1, which keeps the projection from dividing by
  // zero.
  const float w = target ? static_cast<float>(target->width()) : 1.0f;
  const float h = target ? static_cast<float>(target->height()) : 1.0f;
  // One unit is one pixel of the whole target, not of the viewport: at 800 by 600, the point (400,
  // 300) lands in the centre of clip space.
  GraphicsDevice::Get().SetViewProjection(Matrix4x4::identity, Matrix4x4::Ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f));
}

Matrix4x4 GL::GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
  // Where texture coordinates start at the bottom, the matrix comes back as it is and
  // renderIntoTexture has no effect.
  if (!SystemInfo::graphicsUVStartsAtTop()) return projection;
  Matrix4x4 p = projection;
  // z' = (z + w) / 2: clip depth -w..w becomes 0..w.
  for (int c = 0; c < 4; ++c) p(2, c) = 0.5f * projection(2, c) + 0.5f * projection(3, c);
  if (renderIntoTexture) {
    // Negating the y row turns the picture upside down, so clip y 0.5 becomes -0.5.
    for (int c = 0; c < 4; ++c) p(1, c) = -p(1, c);
  }
  return p;
}

void GL::SetCallLog(bool enabled, bool draw) {
  // Switching the log on or off keeps the entries recorded so far; ClearCallLog removes them.
  State().logEnabled = enabled;
  State().logDraws = draw;
}

// This refers to the live log, which later calls extend and ClearCallLog empties; copy it to keep
// a snapshot.
const std::vector<GLCall>& GL::callLog() { return State().log; }
size_t GL::droppedCalls() { return State().dropped; }

void GL::ClearCallLog() {
  State().log.clear();
  State().dropped = 0;
}

void GL::Reset() {
  GLState& s = State();
  // An unfinished batch is abandoned without being drawn, and its vertices go at the next Begin.
  // The device's own matrices are not reset here.
  s.open = false;
  s.color = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
  s.uv = Vector2::zero;
  s.stack.clear();
  s.logEnabled = false;
  s.logDraws = true;
  s.log.clear();
  s.dropped = 0;
}

}  // namespace engine
