// `PolylineSet`: a list of polylines drawn in one colour in a 3D view by a pool of line renderers
// under one root object, which the set owns (it is not a component). The colour is split so that
// one property block serves every line: the block holds (r, g, b, 1) under the colour property and
// each line's vertex colour is (1, 1, 1, a); the line shader multiplies the two. Points are in the
// root's local space. Widths follow the view: the viewport camera's overlay line width, that width
// times a factor, or the root's world x scale times a factor. The pool grows to the largest list
// drawn and never shrinks: surplus lines are disabled, and drawing allocates nothing once the pool
// is large enough. Created hidden. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "app/ik/TorsoHeadVolume.h"
#include "app/viewport/seams/ViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MaterialPropertyBlock.h"

namespace appweave {

class PolylineSet {
 public:
  using Polyline = std::vector<engine::Vector3>;

  static constexpr int kCapVertices = 6;
  static constexpr int kCornerVertices = 2;

  // Makes the hidden root under parent (local pose kept as is) on the camera's overlay layer. A
  // missing camera is the engine's NullReferenceException.
  PolylineSet(std::shared_ptr<const IViewportCamera> camera, const engine::Ref<engine::Transform>& parent,
              engine::Ref<engine::Material> material, engine::Color colour);
  PolylineSet(const PolylineSet&) = delete;
  PolylineSet& operator=(const PolylineSet&) = delete;

  // The volume's outline polylines at the overlay line width.
  void SetLines(const TorsoHeadVolume& source);
  void SetLinesScaled(std::span<const Polyline> lines, float factor);
  void SetLinesByObjectScale(std::span<const Polyline> lines, float factor);
  // Lines 0..n-1 of the pool take the n polylines with this width; the others are disabled.
  void Draw(std::span<const Polyline> lines, float width);
  void SetVisible(bool visible);
  // Destroys the root and with it every line.
  void Destroy();

  const engine::Ref<engine::GameObject>& Root() const { return root_; }
  const std::vector<engine::Ref<engine::LineRenderer>>& Pool() const { return pool_; }
  const engine::MaterialPropertyBlock& PropertyBlock() const { return propertyBlock_; }
  engine::Color VertexColour() const { return vertexColour_; }

 private:
  std::shared_ptr<const IViewportCamera> viewportCamera_;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Material> material_;
  engine::MaterialPropertyBlock propertyBlock_;
  std::vector<engine::Ref<engine::LineRenderer>> pool_;
  std::vector<Polyline> polylines_;
  engine::Color vertexColour_;
};

}  // namespace appweave
