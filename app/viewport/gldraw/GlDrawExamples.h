#pragma once
// Seven scene components that exercise the drawing kit; the studio never creates them. Attached
// to an object, each draws a fixed demonstration whenever a camera renders (OnRenderObject), and
// in the editor's scene view while the application is not playing (OnDrawGizmos). Each draw
// opens one batch, sets the materials up before its shapes and closes the batch. Random values
// are drawn afresh every frame; nothing else is kept between frames.

#include <array>
#include <cstdint>

#include "app/viewport/gldraw/GlDrawPalette.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"

namespace appweave {

// The common part: both callbacks run Draw.
class GlDrawExample : public engine::MonoBehaviour {
 public:
  // The example's draw routine (one batch).
  virtual void Draw() = 0;

 protected:
  void OnRenderObject() override { Draw(); }
  void OnDrawGizmos() override;
};

// Cubes and spheres lit from the camera and from the key light, beside the engine's gizmos.
class GlDrawExampleShading : public GlDrawExample {
 public:
  void Draw() override;
};

// A screen graph of 1,000 random values between ValueMin and ValueMax, plotted over
// PlotMin..PlotMax in the middle of the screen.
class GlDrawExamplePlot : public GlDrawExample {
 public:
  void Draw() override;
  float ValueMin = 0.25f;
  float ValueMax = 0.75f;
  float PlotMin = 0.0f;
  float PlotMax = 1.0f;

 private:
  std::array<float, 1000> values_{};  // drawn afresh every frame, kept to save allocating
};

// Count random unit spikes from (0, 1, 0) tapering from StartWidth to EndWidth (× 0.1 × random).
class GlDrawExampleRibbons : public GlDrawExample {
 public:
  void Draw() override;
  int32_t Count = 100;
  float StartWidth = 1.0f;
  float EndWidth = 0.0f;
};

// The three transform handles, turning at 100 degrees a second.
class GlDrawExampleHandles : public GlDrawExample {
 public:
  void Draw() override;
};

// Nested translucent spheres and outlines with depth testing off (left off afterwards).
class GlDrawExampleTransparency : public GlDrawExample {
 public:
  void Draw() override;
};

// Every shape in its outline, solid and outlined forms, one row of rainbow colour each, on a
// floor with a grid.
class GlDrawExampleGallery : public GlDrawExample {
 public:
  void Draw() override;
  bool DepthTest = true;
};

// The object's transform tree as joints and bones (and, with ShowAxes, axis arrows).
class GlDrawExampleSkeleton : public GlDrawExample {
 public:
  void Draw() override;
  float BoneWidth = 0.1f;
  engine::Color BoneColor = GlDrawPalette::Black;
  engine::Color JointColor = GlDrawPalette::LightOrange;
  bool ShowAxes = false;

 private:
  void DrawBones(const engine::Ref<engine::Transform>& t, const engine::Ref<engine::Transform>& parent) const;
  void DrawAxes(const engine::Ref<engine::Transform>& t) const;
};

}  // namespace appweave
