/*
 * Keeps twelve line edges in step with a corner list and a height. SetPoints and SetHeight store
 * their value and call RefreshAll, which builds the edges if needed and rewrites all three groups
 * through UpdateGroup. Colours and visibility go straight to the edges and are not stored, so they
 * too build first.
 */
#include "app/viewport/scene/AreaBoxView.h"

#include <string>
#include <utility>

#include "app/foundation/TransformUtil.h"
#include "app/foundation/VectorExt.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {

using engine::Vector3;

void AreaBoxView::Build() {
  if (built_) return;
  lineTemplate->gameObject()->SetActive(true);
  MakeGroup(ViewSceneValues::kAreaBottomGroupName, bottomEdges_);
  MakeGroup(ViewSceneValues::kAreaVerticalGroupName, verticalEdges_);
  MakeGroup(ViewSceneValues::kAreaTopGroupName, topEdges_);
  lineTemplate->gameObject()->SetActive(false);
  built_ = true;
}

void AreaBoxView::MakeGroup(std::string_view name, Edges& edges) {
  // The group is filled before it is parented, and parenting keeps its world pose, so the view's
  // own placement at that moment does not shift it.
  const engine::Ref<engine::GameObject> group = engine::GameObject::Create(std::string(name));
  for (auto& edge : edges) edge = TransformUtil::SpawnCopy(lineTemplate, group->transform(), false);
  group->transform()->SetParent(transform(), true);
}

void AreaBoxView::SetPoints(const std::vector<Vector3>& points) {
  // The updates index corners 0 to 3 without a check of their own, so this test is what keeps them
  // in range.
  if (!points.empty() && points.size() != 4) {
    throw engine::ArgumentException("AreaBoxView.SetPoints: the box needs 4 corners (or none), got " +
                                    std::to_string(points.size()));
  }
  corners_ = points;
  RefreshAll();
}

void AreaBoxView::SetHeight(float value) {
  // Assigning the public field directly moves no line until the next RefreshAll.
  height = value;
  RefreshAll();
}

void AreaBoxView::RefreshAll() {
  Build();
  UpdateBottom();
  UpdateTop();
  UpdateVerticals();
}

void AreaBoxView::SetColors(const engine::Color& start, const engine::Color& end) {
  Build();
  for (const Edges* edges : {&bottomEdges_, &topEdges_, &verticalEdges_}) {
    for (const auto& edge : *edges) {
      edge->SetStartColor(start);
      edge->SetEndColor(end);
    }
  }
}

// The choice lasts until the next refresh: with corners set, UpdateGroup shows every group again.
void AreaBoxView::SetGroupsVisible(bool bottom, bool top, bool verticals) {
  Build();
  TransformUtil::SetActiveAll(bottomEdges_, bottom);
  TransformUtil::SetActiveAll(topEdges_, top);
  TransformUtil::SetActiveAll(verticalEdges_, verticals);
}

template <class Positions>
void AreaBoxView::UpdateGroup(Edges& edges, Positions positions) {
  // Leaving here also keeps positions from indexing an empty corner list.
  if (corners_.empty()) {
    TransformUtil::HideAll(edges);
    return;
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto [a, b] = positions(i);
    const Vector3 ends[2] = {a, b};
    edges[i]->SetPositions(ends);
  }
  TransformUtil::ShowAll(edges);
}

void AreaBoxView::UpdateBottom() {
  UpdateGroup(bottomEdges_, [this](std::size_t i) {
    // The corner's own y is replaced, so only x and z matter. The modulo closes the outline: for i
    // = 3 the edge runs from corner 3 back to corner 0.
    return std::pair{VectorExt::WithY(corners_[i], kBottomHeight), VectorExt::WithY(corners_[(i + 1) % 4], kBottomHeight)};
  });
}

void AreaBoxView::UpdateTop() {
  UpdateGroup(topEdges_, [this](std::size_t i) {
    return std::pair{VectorExt::WithY(corners_[i], height), VectorExt::WithY(corners_[(i + 1) % 4], height)};
  });
}

void AreaBoxView::UpdateVerticals() {
  UpdateGroup(verticalEdges_, [this](std::size_t i) {
    // With height 2, the edge at corner (1.5, 0, 1.5) runs from y 0.01 to y 2.
    return std::pair{VectorExt::WithY(corners_[i], kBottomHeight), VectorExt::WithY(corners_[i], height)};
  });
}

}  // namespace appweave
