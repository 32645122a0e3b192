// `AreaBoxView`: the outline of a box standing on the floor, drawn by twelve copies of a line
// template: edge i of the bottom outline joins corner i and corner i + 1 (3 to 0) at 1 cm above
// the floor, the top outline does the same at `height`, and vertical edge i rises at corner i from
// 1 cm to `height`. The copies are made once, in three groups under the view (bottom, verticals,
// top), and then only moved. Corners are four points around the area, or none: an empty corner
// list hides the three groups, the next four show them again. Main thread only.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/LineRenderer.h"

namespace appweave {

class AreaBoxView final : public IAreaBoxView {
 public:
  static constexpr float kBottomHeight = 0.01f;

  AreaBoxView() = default;
  AreaBoxView(const AreaBoxView& other) = default;

  engine::Ref<engine::LineRenderer> lineTemplate;  // inactive in the scene; copied for every edge
  float height = 0.0f;                             // of the top outline

  // Makes the twelve edges (once): the template is activated for the copies and deactivated again.
  void Build();
  // Replaces the corners by a copy, then builds and updates. Anything but 0 or 4 points is refused
  // with ArgumentException, changing nothing.
  void SetPoints(const std::vector<engine::Vector3>& points) override;
  std::vector<engine::Vector3> GetPoints() const override { return corners_; }
  void SetHeight(float value) override;
  float GetHeight() const override { return height; }
  // Start and end colour of every edge (building the edges first).
  void SetColors(const engine::Color& start, const engine::Color& end) override;
  void SetColors(const engine::Color& colour) { SetColors(colour, colour); }
  // Activates or deactivates each group's edges (building the edges first).
  void SetGroupsVisible(bool bottom, bool top, bool verticals) override;
  void ShowAll() { SetGroupsVisible(true, true, true); }
  engine::Ref<engine::LineRenderer> LineTemplate() const override { return lineTemplate; }
  // Build, then the three updates.
  void RefreshAll();

  const std::array<engine::Ref<engine::LineRenderer>, 4>& BottomEdges() const { return bottomEdges_; }
  const std::array<engine::Ref<engine::LineRenderer>, 4>& TopEdges() const { return topEdges_; }
  const std::array<engine::Ref<engine::LineRenderer>, 4>& VerticalEdges() const { return verticalEdges_; }

 protected:
  void Start() override { Build(); }

 private:
  using Edges = std::array<engine::Ref<engine::LineRenderer>, 4>;
  void MakeGroup(std::string_view name, Edges& edges);
  void UpdateBottom();
  void UpdateTop();
  void UpdateVerticals();
  // Writes the edges with positions(i, a, b), then shows the group; hides it without corners.
  template <class Positions>
  void UpdateGroup(Edges& edges, Positions positions);

  // Four points or none (SetPoints keeps it so); a 3 m square around the origin at first.
  std::vector<engine::Vector3> corners_ = {{-1.5f, 0.0f, -1.5f}, {-1.5f, 0.0f, 1.5f}, {1.5f, 0.0f, 1.5f},
                                           {1.5f, 0.0f, -1.5f}};
  bool built_ = false;
  Edges topEdges_;
  Edges bottomEdges_;
  Edges verticalEdges_;
};

}  // namespace appweave
