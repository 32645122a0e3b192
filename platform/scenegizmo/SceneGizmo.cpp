/*
 * Draws a small axis gizmo into a texture and tells which of its seven parts lies under a point.
 * Both jobs start from Placements, which turns the world axes into the view's frame and gives a
 * disc and a nearness per part, so picking and drawing agree. Highlight stores the picked part;
 * LateUpdate compares it and the current view rotation with what the last Render recorded, and
 * draws again when either differs.
 */
#include "platform/scenegizmo/SceneGizmo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"

namespace scenegizmo {

namespace {

// With the disc radius added a part reaches at most 0.32 + 0.1 = 0.42 from the middle, so the
// gizmo stays between 0.08 and 0.92 and is not cut off at the texture's edge.
constexpr float kArmLength = 0.32f;   // centre to a disc's centre, in texture units
constexpr float kDiscRadius = 0.1f;
constexpr float kCentreRadius = 0.09f;
constexpr float kArmHalfWidth = 0.018f;
constexpr int kDiscSegments = 24;
// The renderer's built-in vertex-colour shader (alpha-blended, no culling).
constexpr std::string_view kVertexColourShader = "Headless/VertexColor";

// Part p's axis (0 for the centre).
engine::Vector3 AxisOf(int part) {
  switch (part) {
    case 1: return engine::Vector3(1, 0, 0);
    case 2: return engine::Vector3(-1, 0, 0);
    case 3: return engine::Vector3(0, -1, 0);
    case 4: return engine::Vector3(0, 1, 0);
    case 5: return engine::Vector3(0, 0, 1);
    case 6: return engine::Vector3(0, 0, -1);
    default: return engine::Vector3(0, 0, 0);
  }
}

// X red, Y green, Z blue; the negative arms darker, the centre grey.
engine::Color ColourOf(int part, bool lit) {
  static const engine::Color colours[SceneGizmo::kPartCount] = {
      {0.78f, 0.8f, 0.82f, 1}, {0.9f, 0.25f, 0.25f, 1}, {0.5f, 0.16f, 0.16f, 1}, {0.16f, 0.45f, 0.18f, 1},
      {0.3f, 0.82f, 0.32f, 1}, {0.28f, 0.45f, 0.95f, 1}, {0.16f, 0.26f, 0.55f, 1}};
  const engine::Color c = colours[part];
  // Lighting moves each channel 60% of the way to white: the +X red (0.9, 0.25, 0.25) becomes
  // (0.96, 0.7, 0.7).
  return lit ? engine::Color(c.r + (1 - c.r) * 0.6f, c.g + (1 - c.g) * 0.6f, c.b + (1 - c.b) * 0.6f, 1) : c;
}

void Disc(engine::Vector2 centre, float radius) {
  for (int i = 0; i < kDiscSegments; ++i) {
    const float a0 = 2.0f * 3.14159265f * static_cast<float>(i) / kDiscSegments;
    const float a1 = 2.0f * 3.14159265f * static_cast<float>(i + 1) / kDiscSegments;
    engine::GL::Vertex3(centre.x, centre.y, 0);
    engine::GL::Vertex3(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1), 0);
    engine::GL::Vertex3(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0), 0);
  }
}

void Arm(engine::Vector2 from, engine::Vector2 to) {
  engine::Vector2 d(to.x - from.x, to.y - from.y);
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // An arm seen end-on shrinks to a point; leaving here avoids dividing by a zero length, and its
  // disc is still drawn.
  if (length < 1e-6f) return;
  // The normal scaled to half the width, added and subtracted at both ends, gives the bar's
  // corners. From (0.5, 0.5) to (0.82, 0.5) n is (0, 0.018), so the bar spans v 0.482 to 0.518.
  const engine::Vector2 n(-d.y / length * kArmHalfWidth, d.x / length * kArmHalfWidth);
  const engine::Vector2 a(from.x + n.x, from.y + n.y), b(from.x - n.x, from.y - n.y);
  const engine::Vector2 c(to.x - n.x, to.y - n.y), e(to.x + n.x, to.y + n.y);
  for (const engine::Vector2& p : {a, b, c, a, c, e}) engine::GL::Vertex3(p.x, p.y, 0);
}

}  // namespace

void SceneGizmo::SetReferenceCamera(engine::Ref<engine::Transform> reference) {
  reference_ = std::move(reference);
  CopyCameraSettings();
}

void SceneGizmo::CopyCameraSettings() {
  engine::Ref<engine::Camera> camera;
  if (reference_) camera = reference_->gameObject()->GetComponent<engine::Camera>();
  // Also reached when the reference's object has no camera. With no main camera either, the
  // previous colour and mask stay.
  if (!camera) camera = engine::Camera::main();
  if (!camera) return;
  cullingMask_ = camera->cullingMask();
  clearColor_ = camera->backgroundColor();
}

const engine::Ref<engine::RenderTexture>& SceneGizmo::renderTexture() {
  if (!texture_) texture_ = engine::RenderTexture::Create(kTextureSize, kTextureSize, 0);
  return texture_;
}

engine::Quaternion SceneGizmo::ViewRotation() const {
  if (reference_) return reference_->rotation();
  const engine::Ref<engine::Camera> main = engine::Camera::main();
  return main ? main->transform()->rotation() : engine::Quaternion::identity;
}

std::array<SceneGizmo::Placement, SceneGizmo::kPartCount> SceneGizmo::Placements() const {
  // An axis seen by the camera: its direction in the camera's frame (x right, y up, z away).
  const engine::Quaternion toCamera = engine::Quaternion::Inverse(ViewRotation());
  std::array<Placement, kPartCount> out{};
  // The centre is always in front: an arm seen end-on behind or before it never hides it.
  out[0] = Placement{engine::Vector2(0.5f, 0.5f), kCentreRadius, std::numeric_limits<float>::infinity()};
  for (int part = 1; part < kPartCount; ++part) {
    const engine::Vector3 seen = toCamera * AxisOf(part);
    // Dropping z projects the axis straight onto the texture; its negated value is the nearness,
    // as z points away. Under the identity rotation +X lands at (0.82, 0.5) with nearness 0 and -Z
    // at (0.5, 0.5) with nearness 1.
    out[static_cast<std::size_t>(part)] =
        Placement{engine::Vector2(0.5f + kArmLength * seen.x, 0.5f + kArmLength * seen.y), kDiscRadius, -seen.z};
  }
  return out;
}

int SceneGizmo::PartAt(float u, float v) const {
  const auto placements = Placements();
  int best = kNoPart;
  float bestNearness = 0.0f;
  for (int part = 0; part < kPartCount; ++part) {
    const Placement& p = placements[static_cast<std::size_t>(part)];
    const float dx = u - p.centre.x, dy = v - p.centre.y;
    // Only discs are hit, edge included; the bars between them are not tested.
    if (dx * dx + dy * dy > p.radius * p.radius) continue;
    // The first hit is taken whatever its nearness, since arms pointing away have negative values.
    // On a tie the lower part number stays.
    if (best == kNoPart || p.nearness > bestNearness) {
      best = part;
      bestNearness = p.nearness;
    }
  }
  return best;
}

void SceneGizmo::Highlight(float u, float v) { highlighted_ = PartAt(u, v); }

void SceneGizmo::LateUpdate() {
  const engine::Quaternion now = ViewRotation();
  // drawnHighlight_ starts at -2, a value PartAt cannot return, so the first call draws even if
  // nothing is lit.
  if (now == drawnRotation_ && highlighted_ == drawnHighlight_) return;
  Render();
}

void SceneGizmo::Render() {
  const auto placements = Placements();
  // Far to near: the parts nearer the viewer are drawn over the others.
  std::array<int, kPartCount> order{};
  std::iota(order.begin(), order.end(), 0);
  // The centre's infinite nearness sorts it last, so its disc covers the inner ends of the bars.
  // Stability keeps equally near parts in number order from frame to frame.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return placements[static_cast<std::size_t>(a)].nearness < placements[static_cast<std::size_t>(b)].nearness;
  });
  engine::Graphics::SetRenderTarget(renderTexture());
  engine::GL::Clear(true, true, clearColor_);
  // Vertex colours, no culling: whatever pass was set before does not leak in.
  if (!material_) material_ = engine::Material::Create(std::string(kVertexColourShader));
  material_->SetPass(0);
  engine::GL::PushMatrix();
  // Maps the target to 0..1 in both directions, the units Placements uses; the push and pop around
  // it restore the caller's matrices.
  engine::GL::LoadOrtho();
  engine::GL::Begin(engine::GL::TRIANGLES);
  for (const int part : order) {
    const Placement& p = placements[static_cast<std::size_t>(part)];
    engine::GL::Color(ColourOf(part, part == highlighted_));
    if (part != 0) Arm(engine::Vector2(0.5f, 0.5f), p.centre);
    Disc(p.centre, p.radius);
  }
  engine::GL::End();
  engine::GL::PopMatrix();
  engine::Graphics::SetRenderTarget(engine::Ref<engine::RenderTexture>());
  // Recorded for LateUpdate, so a direct call to Render also spares the next frame a redraw.
  drawnRotation_ = ViewRotation();
  drawnHighlight_ = highlighted_;
}

}  // namespace scenegizmo
