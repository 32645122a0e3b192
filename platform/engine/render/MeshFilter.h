#pragma once
// Holds the mesh a MeshRenderer on the same game object draws. Copies share the mesh.
// Main thread only.

#include <utility>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other) = default;
  ~MeshFilter() override = default;

  const Ref<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(Ref<Mesh> mesh) { mesh_ = std::move(mesh); SceneRevision::Bump(); }
  // The mesh, first made this filter's own copy when it is still the shared one.
  const Ref<Mesh>& mesh();
  void SetMesh(Ref<Mesh> mesh) {
    mesh_ = std::move(mesh);
    owned_ = true;
    SceneRevision::Bump();
  }

 private:
  Ref<Mesh> mesh_;
  bool owned_ = false;
};

}  // namespace engine
