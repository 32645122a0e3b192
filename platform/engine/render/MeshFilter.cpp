/*
 * Clones the shared mesh the first time mesh() is called; an owned or missing mesh is returned as
 * it is.
 */
#include "platform/engine/render/MeshFilter.h"

#include <memory>

namespace engine {

const Ref<Mesh>& MeshFilter::mesh() {
  if (!owned_ && mesh_) {
    auto copy = std::make_shared<Mesh>(*mesh_);
    copy->SetName(mesh_->name() + " Instance");
    mesh_ = Ref<Mesh>(std::move(copy));
    owned_ = true;
  }
  return mesh_;
}

}  // namespace engine
