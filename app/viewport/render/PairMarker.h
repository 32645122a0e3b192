// `PairMarker`: two marker objects on the ground plane (for example a character's two foot
// contacts), each shown only while its confidence is at least 0.6. Start-up makes two copies of
// `Template` under this object, gives each copy's renderer its own material in `ColorA` and
// `ColorB`, and hides the template. Main thread only.
#pragma once

#include <utility>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class PairMarker : public IPairMarker {
 public:
  PairMarker() = default;
  PairMarker(const PairMarker&) = delete;
  PairMarker& operator=(const PairMarker&) = delete;

  // The marker object copied twice (its renderer is coloured); required.
  engine::Ref<engine::GameObject> Template;
  engine::Color ColorA{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color ColorB{1.0f, 1.0f, 1.0f, 1.0f};
  // The two copies' transforms (missing before start-up).
  std::pair<engine::Ref<engine::Transform>, engine::Ref<engine::Transform>> Markers;

  void SetVisibleByConfidence(engine::Vector2 confidence) override;
  void SetPoses(const engine::Vector3& first, const engine::Vector3& second) override;
  // Puts t at (p.x, 0, p.z), unrotated, with world scale (1, 1, 1) whatever its parents' scale.
  static void PlaceOnGround(const engine::Ref<engine::Transform>& t, const engine::Vector3& p);

 protected:
  void Start() override;
};

}  // namespace appweave
