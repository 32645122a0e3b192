/*
 * Builds six line renderers from one template and, on every update, moves their points onto the
 * corners of a camera's view volume. NearRect doubles as the sign that the lines exist: Start and
 * SetColor both test it, so whichever runs first creates the set and the other leaves it in place.
 * SetColor keeps its colours in colour_, from which CreateLine colours lines made later.
 */
#include "app/viewport/render/LineGroup.h"

#include <string>

#include "app/foundation/TransformUtil.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/math/Rect.h"

namespace appweave {

namespace values = ViewportRenderValues;

void LineGroup::Start() {
  if (!NearRect) CreateLines();
  TransformUtil::Hide(Template);
}

engine::Ref<engine::LineRenderer> LineGroup::CreateLine(std::string_view name, std::int32_t positionCount) {
  const engine::Ref<engine::LineRenderer> line = TransformUtil::SpawnCopy(Template, SelfAs<LineGroup>(), false);
  // Shown explicitly, so the copy appears even when Template is already hidden, as it is after
  // Start.
  TransformUtil::Show(line);
  line->SetPositionCount(positionCount);
  line->gameObject()->SetName(std::string(name));
  if (colour_) {
    line->SetStartColor(colour_->first);
    line->SetEndColor(colour_->second);
  }
  return line;
}

void LineGroup::CreateLines() {
  NearRect = CreateLine(values::kNearRectName, 5);
  FarRect = CreateLine(values::kFarRectName, 5);
  Edge0 = CreateLine(values::kEdge0Name, 2);
  Edge1 = CreateLine(values::kEdge1Name, 2);
  Edge3 = CreateLine(values::kEdge3Name, 2);
  Edge2 = CreateLine(values::kEdge2Name, 2);
}

void LineGroup::SetColor(const engine::Color& start, const engine::Color& end) {
  colour_ = {start, end};
  // A recolouring before start-up makes the lines then, so that it is not lost.
  if (!NearRect) CreateLines();
  for (const engine::Ref<engine::LineRenderer>& line : Lines()) {
    line->SetStartColor(start);
    line->SetEndColor(end);
  }
}

void LineGroup::UpdateFrustum() {
  const engine::Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
  Camera->CalculateFrustumCorners(whole, Camera->nearClipPlane(), engine::MonoOrStereoscopicEye::Mono, NearCorners);
  Camera->CalculateFrustumCorners(whole, Camera->farClipPlane(), engine::MonoOrStereoscopicEye::Mono, FarCorners);
  const engine::Ref<engine::Transform> eye = Camera->transform();
  // Overwrites the corners in place, so from here on both arrays hold world positions.
  for (engine::Vector3& corner : NearCorners) corner = eye->TransformPoint(corner);
  for (engine::Vector3& corner : FarCorners) corner = eye->TransformPoint(corner);
  // i % 4 runs 0, 1, 2, 3, 0, so the fifth point closes each rectangle.
  for (int i = 0; i < 5; ++i) {
    NearRect->SetPosition(i, NearCorners[static_cast<size_t>(i % 4)]);
    FarRect->SetPosition(i, FarCorners[static_cast<size_t>(i % 4)]);
  }
  // Indexed by corner number, so Edge2 precedes Edge3 here, unlike in Lines().
  const engine::Ref<engine::LineRenderer> edges[4] = {Edge0, Edge1, Edge2, Edge3};
  for (size_t k = 0; k < 4; ++k) {
    edges[k]->SetPosition(0, NearCorners[k]);
    edges[k]->SetPosition(1, FarCorners[k]);
  }
}

}  // namespace appweave
