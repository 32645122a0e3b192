// `GroundRing`: a dashed ring lying flat on the ground under a character (three of every four
// segments drawn), in its own copy of `sourceMaterial` on render queue 4000 so that it draws after
// the other geometry. It moves along the floor plane only. The mesh filter, renderer, material and
// mesh are made when the ring starts, or at the first call that needs them before that (a ring
// coloured while its object is still hidden); the ring owns and destroys the mesh and material.
// Main thread only.
#pragma once

#include <cstdint>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"

namespace appweave {

class GroundRing final : public IGroundRing {
 public:
  static constexpr int kRenderQueue = 4000;
  static constexpr int kSortingOrder = 1;

  GroundRing() = default;
  // A copy builds its own mesh and material.
  GroundRing(const GroundRing& other)
      : IGroundRing(other),
        radius(other.radius),
        width(other.width),
        segments(other.segments),
        sourceMaterial(other.sourceMaterial) {}

  float radius = 0.3f;   // local units
  float width = 0.02f;   // of the band
  std::int32_t segments = 100;
  engine::Ref<engine::Material> sourceMaterial;
  engine::Ref<engine::Mesh> ringMesh;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;

  // The ring's quads: 4 vertices and 2 triangles for every segment k not divisible by 4, lying in
  // the local y = 0 plane. No segments (or fewer than 2) give an empty mesh.
  static engine::Ref<engine::Mesh> BuildMesh(float radius, float width, std::int32_t segments);

  void Show();
  // Nothing happens once the renderer is gone.
  void Hide();
  void SetColor(const engine::Color& colour) override;
  void SetGroundPosition(float x, float z) override;
  void SetGroundPosition(engine::Vector3 p) { SetGroundPosition(p.x, p.z); }
  // The x and z of the position.
  engine::Vector2 GetGroundPosition() const;

 protected:
  void Start() override { SetUp(); }
  void OnDestroy() override;

 private:
  // Adds the filter and renderer, copies the material, builds the ring (once).
  void SetUp();

  engine::Ref<engine::Material> material_;
  bool setUp_ = false;
};

}  // namespace appweave
