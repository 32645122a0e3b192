#pragma once
// A polyline drawn as a flat strip facing the camera: its points (world or local space), the widths
// at its two ends (startWidth, endWidth: 1 and 1 unless set) blended along its length and scaled
// by the width multiplier, the start and end colours blended likewise, and the number of vertices
// rounding each end (half discs beyond the end points) and each corner (a fan on the outer side
// of the turn). Plain data. Main thread only.

#include <span>
#include <vector>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  LineRenderer() = default;
  LineRenderer(const LineRenderer& other) = default;
  ~LineRenderer() override = default;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with zero points or drops the last ones; a negative count counts as 0.
  void SetPositionCount(int count);
  // An index outside [0, positionCount) throws std::out_of_range.
  Vector3 GetPosition(int index) const;
  void SetPosition(int index, Vector3 position);
  std::span<const Vector3> positions() const { return positions_; }
  void SetPositions(std::span<const Vector3> positions) { positions_.assign(positions.begin(), positions.end()); SceneRevision::Bump(); }

  float widthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float value) { widthMultiplier_ = value; SceneRevision::Bump(); }
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool value) {
    if (useWorldSpace_ == value) return;
    useWorldSpace_ = value;
    SceneRevision::Bump();
  }
  float startWidth() const { return startWidth_; }
  void SetStartWidth(float value) { startWidth_ = value; SceneRevision::Bump(); }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float value) { endWidth_ = value; SceneRevision::Bump(); }
  int numCapVertices() const { return numCapVertices_; }
  // Clamped to [0, 90] as the engine does.
  void SetNumCapVertices(int value);
  int numCornerVertices() const { return numCornerVertices_; }
  // Clamped to [0, 90] as the engine does.
  void SetNumCornerVertices(int value);
  Color startColor() const { return startColor_; }
  void SetStartColor(Color value) { startColor_ = value; SceneRevision::Bump(); }
  Color endColor() const { return endColor_; }
  void SetEndColor(Color value) { endColor_ = value; SceneRevision::Bump(); }

 private:
  std::vector<Vector3> positions_;
  float widthMultiplier_ = 1.0f;
  bool useWorldSpace_ = true;
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  int numCapVertices_ = 0;
  int numCornerVertices_ = 0;
  Color startColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Color endColor_{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
