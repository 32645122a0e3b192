// `LineGroup`: draws a camera's viewing frustum as six copies of a template line renderer (the
// near rectangle, the far rectangle and the four edges joining their corners) and follows the
// camera every frame; the application recolours and shows or hides it. The lines are made at
// start-up (or at the first recolouring, should that come first) as children of this object;
// the template is hidden then. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/LineRenderer.h"

namespace appweave {

class LineGroup : public ILineGroup {
 public:
  using ILineGroup::SetColor;

  LineGroup() = default;
  LineGroup(const LineGroup&) = delete;
  LineGroup& operator=(const LineGroup&) = delete;

  // Copied for every line; required.
  engine::Ref<engine::LineRenderer> Template;
  // Whose frustum is drawn; required.
  engine::Ref<engine::Camera> Camera;
  engine::Ref<engine::LineRenderer> NearRect;  // near corners 0, 1, 2, 3, 0
  engine::Ref<engine::LineRenderer> FarRect;   // far corners 0, 1, 2, 3, 0
  engine::Ref<engine::LineRenderer> Edge0;     // near corner 0 to far corner 0, and so on
  engine::Ref<engine::LineRenderer> Edge1;
  engine::Ref<engine::LineRenderer> Edge3;
  engine::Ref<engine::LineRenderer> Edge2;
  // Camera-local corners (bottom-left, top-left, top-right, bottom-right) of the last update.
  std::array<engine::Vector3, 4> NearCorners;
  std::array<engine::Vector3, 4> FarCorners;

  // Start and end colour of the six lines.
  void SetColor(const engine::Color& start, const engine::Color& end) override;
  // The six lines, in the order NearRect, FarRect, Edge0, Edge1, Edge3, Edge2.
  void CreateLines();
  // A shown copy of Template under this object with positionCount points, named name.
  engine::Ref<engine::LineRenderer> CreateLine(std::string_view name, std::int32_t positionCount);
  // The lines from the camera's near and far planes (world space).
  void UpdateFrustum();

 protected:
  void Start() override;
  void Update() override { UpdateFrustum(); }

 private:
  std::array<engine::Ref<engine::LineRenderer>, 6> Lines() const { return {NearRect, FarRect, Edge0, Edge1, Edge3, Edge2}; }

  std::optional<std::pair<engine::Color, engine::Color>> colour_;
};

}  // namespace appweave
