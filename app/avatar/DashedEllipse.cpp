/*
 * Draws an ellipse in the local xz plane as dashes, each with its own line renderer taken from a
 * pool. Changes to the shape or highlight only set dirty_, and Update turns however many there
 * were into one Rebuild. Rebuild hides the pool, walks the outline cutting it into dashes and
 * gaps, then colours the renderers through a property block.
 */
#include "app/avatar/DashedEllipse.h"

#include <algorithm>
#include <cmath>

#include "app/avatar/AvatarLiterals.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::Ref;
using engine::Vector3;

namespace {

constexpr float kMinimum = 0.0001f;
constexpr float kFullTurn = 6.2831855f;

}  // namespace

void DashedEllipse::Awake() {
  // Both blocks are filled once here, so Rebuild only has to choose between them.
  highlightBlock_.SetColor(lit::kColorProperty, highlightColour);
  baseBlock_.SetColor(lit::kColorProperty, baseColour);
  dirty_ = true;
}

void DashedEllipse::Update() {
  if (!dirty_) return;
  Rebuild();
  dirty_ = false;
}

void DashedEllipse::SetRadii(float x, float z) {
  radiusX = std::max(x, kMinimum);
  radiusZ = std::max(z, kMinimum);
  dirty_ = true;
}

void DashedEllipse::SetDash(float dash, float gap) {
  // The dash must stay above 0 because it is what moves Rebuild's inner loop forward; a gap may be
  // 0.
  dashLength = std::max(dash, kMinimum);
  gapLength = std::max(gap, 0.0f);
  dirty_ = true;
}

void DashedEllipse::SetWidth(float value) {
  width = std::max(value, kMinimum);
  // Width does not affect the points, so it goes straight to the pooled renderers without a
  // rebuild.
  for (const auto& renderer : pool_) {
    if (renderer) renderer->SetWidthMultiplier(width);
  }
}

void DashedEllipse::SetHighlighted(bool value) {
  highlighted_ = value;
  dirty_ = true;
}

void DashedEllipse::Clear() {
  // The flag dirty_ is left as it is, so the ellipse stays hidden until a rebuild is due.
  HideAll();
  usedCount_ = 0;
}

Vector3 DashedEllipse::PointAt(float angle) const {
  const Vector3 local{std::cos(angle) * radiusX, 0.0f, std::sin(angle) * radiusZ};
  // Must agree with the space ApplyStyle gives the renderers. World points are fixed when the
  // outline is built, so a later move of the transform shows only after another rebuild.
  return useWorldSpace ? transform()->TransformPoint(local) : local;
}

void DashedEllipse::HideAll() {
  for (const auto& renderer : pool_) {
    if (!renderer) continue;
    renderer->SetPositionCount(0);
    renderer->gameObject()->SetActive(false);
  }
}

Ref<engine::LineRenderer> DashedEllipse::CreateRenderer() {
  const Ref<engine::GameObject> object = engine::GameObject::Create(std::string(lit::kDashObjectName));
  object->transform()->SetParent(transform(), false);
  const auto renderer = object->AddComponent<engine::LineRenderer>();
  ApplyStyle(*renderer);
  return renderer;
}

Ref<engine::LineRenderer> DashedEllipse::Acquire() {
  // usedCount_ is the index of the next free renderer; the pool grows only when all of its
  // renderers are taken.
  if (static_cast<size_t>(usedCount_) >= pool_.size()) pool_.push_back(CreateRenderer());
  Ref<engine::LineRenderer> renderer = pool_[static_cast<size_t>(usedCount_)];
  ++usedCount_;
  renderer->gameObject()->SetActive(true);
  return renderer;
}

void DashedEllipse::ApplyStyle(engine::LineRenderer& renderer) const {
  renderer.SetSharedMaterials({lineMaterial});
  renderer.SetWidthMultiplier(width);
  renderer.SetUseWorldSpace(useWorldSpace);
  renderer.SetNumCapVertices(capVertices);
  renderer.SetStartColor(baseColour);
  renderer.SetEndColor(baseColour);
}

void DashedEllipse::Rebuild() {
  HideAll();
  usedCount_ = 0;
  Vector3 prev = PointAt(0.0f);
  bool dashPhase = true;
  float run = 0.0f;  // length used of the current dash or gap
  Ref<engine::LineRenderer> current;
  int k = 0;  // index of the last point written to current
  // At least one piece, which keeps the division by the count defined.
  const int32_t pieces = std::max(segments, 1);
  for (int32_t i = 1; i <= pieces; ++i) {
    const Vector3 cur = PointAt(static_cast<float>(i) * kFullTurn / static_cast<float>(pieces));
    float d = Vector3::Distance(cur, prev);
    // Each turn uses up the rest of the piece or of the current dash or gap, whichever is shorter.
    // With dash 0.3, gap 0.1 and a piece of 0.5, it yields a dash, a gap and 0.1 of a new dash,
    // whose other 0.2 comes from the next piece. A gap of 0 passes at once and flips back to a
    // dash.
    while (d > 0.0f) {
      const float length = dashPhase ? dashLength : gapLength;
      const float m = std::min(d, length - run);
      const float f = engine::Mathf::Clamp01(m / d);
      const Vector3 next = prev + (cur - prev) * f;
      if (dashPhase) {
        if (!current) {
          current = Acquire();
          current->SetPositionCount(0);
          // Applied again to pooled renderers, since the style fields may have changed since they
          // were created.
          ApplyStyle(*current);
          k = 0;
        }
        // A dash that runs on past a corner rewrites its last point with the same position and
        // adds one: two points become three.
        current->SetPositionCount(k + 2);
        current->SetPosition(k, prev);
        ++k;
        current->SetPosition(k, next);
      }
      prev = next;
      run += m;
      d -= m;
      if (run >= length) {
        // Letting go of the renderer makes the next dash acquire another, which keeps the gap
        // undrawn.
        if (dashPhase) current = Ref<engine::LineRenderer>();
        dashPhase = !dashPhase;
        run = 0.0f;
      }
    }
  }
  for (const auto& renderer : pool_) {
    if (renderer) renderer->SetPropertyBlock(highlighted_ ? highlightBlock_ : baseBlock_);
  }
}

}  // namespace appweave
